#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class AppState;
class QQmlApplicationEngine;
class QQuickWindow;
class QCoreApplication;

// The top of the client: builds the long-lived objects once (the settings store, the server
// client over it and the shared AppState over that) and opens the one window, whose content
// is the root view. The application ends when its last window closes (Qt's default, kept).
class QuorlinMacApp : public QObject
{
    Q_OBJECT
public:
    explicit QuorlinMacApp(QObject *parent = nullptr);
    ~QuorlinMacApp() override;

    // Loads the window. False when the QML could not be built.
    bool open();

    AppState *appState() const { return m_appState; }
    QQmlApplicationEngine *engine() const { return m_engine.get(); }
    QQuickWindow *window() const;

    // Installs Qt's own Chinese translation (qtbase_zh_CN from Qt's translations folder), so
    // Qt's texts (network errors among them) read in Chinese. False when the file is missing:
    // the English texts then stand.
    static bool installQtTranslation(QCoreApplication *app);

private:
    AppState *m_appState = nullptr;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
};
