/*
 * Drives the server address field and the update check. Saving validates the field's text first
 * and hands it to the application state only when no problem is found. A check moves through
 * checkForUpdate, which resets the shared result members, and runUpdateCheck, which fills them
 * after the server answers; the button and download texts are derived from those members, so each
 * change to them must be followed by updateStateChanged.
 */
#include "ProfileServerSection.h"

#include "AppState.h"
#include "ProfileServerFormat.h"
#include "QuorlinClient.h"
#include "UrlRules.h"

#include <QDesktopServices>

namespace profile = quorlin::profile;

ProfileServerSection::ProfileServerSection(QObject *parent) : ScreenModel(parent) {}

ProfileServerSection::ProfileServerSection(AppState *appState, QObject *parent) : ScreenModel(parent)
{
    setAppState(appState);
}

ProfileServerSection::~ProfileServerSection() = default;

void ProfileServerSection::attach(AppState *state)
{
    Q_UNUSED(state)
    takeStoredAddress();
}

void ProfileServerSection::onBecameCurrent()
{
    takeStoredAddress();
}

void ProfileServerSection::takeStoredAddress()
{
    // Without a state the field keeps its text; with one, unsaved typing is replaced by the stored
    // address.
    if (appState())
        setServerInput(appState()->serverURL());
}

void ProfileServerSection::setServerInput(const QString &text)
{
    if (m_serverInput == text)
        return;
    m_serverInput = text;
    emit serverInputChanged();
    // Reached only when the text really changed, so setting the same text again keeps the reason
    // on display.
    setServerError(QString());
}

void ProfileServerSection::setServerError(const QString &text)
{
    if (m_serverError == text)
        return;
    m_serverError = text;
    emit serverErrorChanged();
}

QString ProfileServerSection::defaultServerURL()
{
    return quorlin::url::defaultServerURL();
}

QString ProfileServerSection::clientName()
{
    return profile::clientName();
}

QString ProfileServerSection::versionLine()
{
    return profile::versionLine(profile::currentVersionName(), profile::currentBuildNumber());
}

QString ProfileServerSection::checkButtonTitle() const
{
    return profile::checkButtonTitle(m_checkingUpdate);
}

QString ProfileServerSection::downloadTitle() const
{
    return m_latestUpdate ? profile::downloadTitle(m_latestUpdate->versionName) : QString();
}

QUrl ProfileServerSection::downloadUrl() const
{
    if (!m_latestUpdate)
        return QUrl();
    // A refused link becomes an empty QUrl, which is invalid, so callers treat it like having no
    // update.
    return profile::openableDownloadUrl(*m_latestUpdate).value_or(QUrl());
}

// Server switch -----------------------------------------------------------------------------

void ProfileServerSection::save()
{
    const std::optional<QString> problem = quorlin::url::serverURLProblem(m_serverInput);
    // Also clears the reason left by an earlier save when the text now passes.
    setServerError(problem.value_or(QString()));
    if (!problem && appState())
        appState()->changeServerURL(m_serverInput);
}

void ProfileServerSection::useDefaultServer()
{
    // Must come before save(), which reads the field rather than taking an address.
    setServerInput(defaultServerURL());
    save();
}

void ProfileServerSection::useLocalDebugServer()
{
    setServerInput(QString::fromLatin1(profile::localDebugServerURL));
    save();
}

// Update check ------------------------------------------------------------------------------

void ProfileServerSection::requestUpdateCheck()
{
    if (m_checkingUpdate)
        return;
    checkForUpdate();
}

void ProfileServerSection::checkForUpdate()
{
    // Leaves before the checking flag is set; otherwise the flag would stay on with no request to
    // clear it.
    if (!client())
        return;
    // Set before runUpdateCheck, because a QCoro task runs at once up to its first suspension and
    // an early result must not be overwritten by this reset.
    m_checkingUpdate = true;
    m_updateHint = profile::checkingHint();
    m_latestUpdate.reset();
    emit updateStateChanged();
    runUpdateCheck();
}

// Only the check started last writes its result.
QCoro::Task<> ProfileServerSection::runUpdateCheck()
{
    const Flow flow = startFlow(m_checkGeneration);
    Result<AppUpdateInfo> result = co_await client()->getAppVersion(profile::updatePlatform());
    // An outdated check leaves without touching the checking flag, which now belongs to the newer
    // one.
    if (!flow)
        co_return;
    if (!result) {
        // m_latestUpdate stays empty here and in the up-to-date case, since checkForUpdate reset
        // it, so no download is offered.
        m_updateHint = profile::failureHint(result.error().description());
    } else if (profile::isNewerVersion(result.value(), profile::currentBuildNumber(), profile::updatePlatform())) {
        m_latestUpdate = result.value();
        m_updateHint = profile::newerVersionHint(result.value());
    } else {
        m_updateHint = profile::upToDateHint(profile::currentVersionName(), profile::currentBuildNumber());
    }
    m_checkingUpdate = false;
    emit updateStateChanged();
}

void ProfileServerSection::openDownload()
{
    const QUrl url = downloadUrl();
    if (url.isValid())
        QDesktopServices::openUrl(url);
}
