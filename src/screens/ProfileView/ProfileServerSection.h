#pragma once

#include "ApiModels.h"
#include "ScreenModel.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

// The server and version card of the profile screen: the server address field with its save
// button and two presets, the client's name and version, and the update check with the
// download of a newer version.
//
// The owner (the profile screen) keeps one section for as long as it is shown, so the field's
// unsaved text and the last check's result survive a change of tab, and calls its
// `becameCurrent()` each time the screen comes on screen: the field then takes the stored
// server address. Setting the shared state fills the field the same way.
//
// - The field keeps exactly what was typed or what a preset put there; saving hands that text
//   to `AppState::changeServerURL`, which normalises and stores it, shows its toast and
//   reloads the feed. The field is not rewritten with the stored form.
// - An address that cannot work (quorlin::url::serverURLProblem) is not saved: its reason
//   shows under the field (`serverError`) until the text changes, and nothing is stored or
//   switched.
// - An update check asks the server for the version of this build's platform. While it runs
//   the button reads "检查中…" and ignores clicks (`requestUpdateCheck`); its answer decides
//   the result line and whether a download button shows. Only the check started last writes
//   its result.
// - The download button opens the offered link with the desktop's default handler, and only
//   an http or https link; the client itself downloads nothing.
class ProfileServerSection : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString serverInput READ serverInput WRITE setServerInput NOTIFY serverInputChanged)
    Q_PROPERTY(QString serverError READ serverError NOTIFY serverErrorChanged)
    Q_PROPERTY(QString defaultServerURL READ defaultServerURL CONSTANT)
    Q_PROPERTY(QString clientName READ clientName CONSTANT)
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)
    Q_PROPERTY(QString checkButtonTitle READ checkButtonTitle NOTIFY updateStateChanged)
    Q_PROPERTY(QString updateHint READ updateHint NOTIFY updateStateChanged)
    Q_PROPERTY(bool showsResult READ showsResult NOTIFY updateStateChanged)
    Q_PROPERTY(bool showsDownload READ showsDownload NOTIFY updateStateChanged)
    Q_PROPERTY(QString downloadTitle READ downloadTitle NOTIFY updateStateChanged)

public:
    explicit ProfileServerSection(QObject *parent = nullptr);
    // Fills the field with the state's server address.
    explicit ProfileServerSection(AppState *appState, QObject *parent = nullptr);
    ~ProfileServerSection() override;

    QString serverInput() const { return m_serverInput; }
    void setServerInput(const QString &text);
    // Why the last save refused the field's text; "" when it did not.
    QString serverError() const { return m_serverError; }
    static QString defaultServerURL();

    static QString clientName();
    static QString versionLine();

    bool checkingUpdate() const { return m_checkingUpdate; }
    QString checkButtonTitle() const;
    const std::optional<QString> &updateHintValue() const { return m_updateHint; }
    QString updateHint() const { return m_updateHint.value_or(QString()); }
    bool showsResult() const { return m_updateHint.has_value() && !m_updateHint->isEmpty(); }
    const std::optional<AppUpdateInfo> &latestUpdate() const { return m_latestUpdate; }
    bool hasLatestUpdate() const { return m_latestUpdate.has_value(); }
    bool showsDownload() const { return showsResult() && downloadUrl().isValid(); }
    QString downloadTitle() const;
    // The link the download button opens; an empty address when there is none to open.
    QUrl downloadUrl() const;

    // The save button: switches to the field's text as it is.
    Q_INVOKABLE void save();
    // The presets: put their address into the field, then switch to it.
    Q_INVOKABLE void useDefaultServer();
    Q_INVOKABLE void useLocalDebugServer();

    // The check button: starts a check unless one is running.
    Q_INVOKABLE void requestUpdateCheck();
    // Starts a check whatever the state (the button's guard is `requestUpdateCheck`).
    void checkForUpdate();
    // The download button: opens the download link in the default browser.
    Q_INVOKABLE void openDownload();

signals:
    void serverInputChanged();
    void serverErrorChanged();
    void updateStateChanged();

protected:
    void attach(AppState *state) override;
    void onBecameCurrent() override;

private:
    QCoro::Task<> runUpdateCheck();
    void takeStoredAddress();

    void setServerError(const QString &text);

    QString m_serverInput;
    QString m_serverError;
    bool m_checkingUpdate = false;
    std::optional<QString> m_updateHint;
    std::optional<AppUpdateInfo> m_latestUpdate;
    quint64 m_checkGeneration = 0;
};
