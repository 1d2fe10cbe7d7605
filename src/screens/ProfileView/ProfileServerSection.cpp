#include "ProfileServerSection.h"

#include "AppState.h"
#include "ProfileServerFormat.h"
#include "QuorlinClient.h"
#include "UrlRules.h"

#include <QDesktopServices>

namespace profile = quorlin::profile;

ProfileServerSection::ProfileServerSection(QObject *parent) : QObject(parent) {}

ProfileServerSection::ProfileServerSection(AppState *appState, QObject *parent) : QObject(parent)
{
    setAppState(appState);
}

ProfileServerSection::~ProfileServerSection() = default;

void ProfileServerSection::setAppState(AppState *appState)
{
    if (m_appState == appState)
        return;
    m_appState = appState;
    emit appStateChanged();
    screenShown();
}

void ProfileServerSection::setServerInput(const QString &text)
{
    if (m_serverInput == text)
        return;
    m_serverInput = text;
    emit serverInputChanged();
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
    return profile::openableDownloadUrl(*m_latestUpdate).value_or(QUrl());
}

void ProfileServerSection::screenShown()
{
    if (m_appState)
        setServerInput(m_appState->serverURL());
}

// Server switch -----------------------------------------------------------------------------

void ProfileServerSection::save()
{
    if (m_appState)
        m_appState->changeServerURL(m_serverInput);
}

void ProfileServerSection::useDefaultServer()
{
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
    if (!m_appState || !m_appState->client())
        return;
    m_checkingUpdate = true;
    m_updateHint = profile::checkingHint();
    m_latestUpdate.reset();
    emit updateStateChanged();
    runUpdateCheck(++m_checkGeneration);
}

QCoro::Task<> ProfileServerSection::runUpdateCheck(quint64 generation)
{
    QPointer<ProfileServerSection> self(this);
    Result<AppUpdateInfo> result = co_await m_appState->client()->getAppVersion(profile::updatePlatform());
    if (!self || generation != m_checkGeneration)
        co_return;
    if (!result) {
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
