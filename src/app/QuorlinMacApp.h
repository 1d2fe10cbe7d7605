#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class AppState;
class LocalStore;
class QQmlApplicationEngine;
class QQuickWindow;
class QCoreApplication;
class QGuiApplication;
class ViewIncubationController;

// The top of the client: builds the long-lived objects once (the settings store, the server
// client over it and the shared AppState over that) and opens the one window, whose content
// is the root view. The application ends when its last window closes (Qt's default, kept).
class QuorlinMacApp : public QObject
{
    Q_OBJECT
public:
    // Over the user's own settings store.
    explicit QuorlinMacApp(QObject *parent = nullptr);
    // Over the given store, which the client takes over (tests and tools give a store of
    // their own).
    explicit QuorlinMacApp(LocalStore *store, QObject *parent = nullptr);
    ~QuorlinMacApp() override;

    // Loads the window. False when the QML could not be built.
    bool open();

    AppState *appState() const { return m_appState; }
    QQmlApplicationEngine *engine() const { return m_engine.get(); }
    QQuickWindow *window() const;

    // Process-wide choices that must be made before the application object exists (the
    // OpenGL scene graph, which video needs; EGL contexts on X11, for hardware decoding).
    static void prepareProcess();
    // The application's names, font, translation and numeric locale; call right after the
    // application object is built.
    static void configureApplication(QGuiApplication *app);

    // Hands the memory the allocator holds free back to the system.
    static void releaseFreedMemory();

    // Installs Qt's own Chinese translation (qtbase_zh_CN from Qt's translations folder), so
    // Qt's texts (network errors among them) read in Chinese. False when the file is missing:
    // the English texts then stand.
    static bool installQtTranslation(QCoreApplication *app);

private:
    AppState *m_appState = nullptr;
    std::unique_ptr<ViewIncubationController> m_incubation;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    bool m_mediaPreloaded = false;
};
