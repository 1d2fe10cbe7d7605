#include "QuorlinMacApp.h"

#include "AppState.h"
#include "LocalStore.h"
#include "MacRouteKind.h"
#include "MpvLibrary.h"
#include "QuorlinClient.h"
#include "ViewIncubation.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTranslator>

#include <QTimer>

#include <clocale>
#ifdef __GLIBC__
#include <malloc.h>
#endif

QuorlinMacApp::QuorlinMacApp(QObject *parent) : QuorlinMacApp(new LocalStore(), parent) {}

QuorlinMacApp::QuorlinMacApp(LocalStore *store, QObject *parent) : QObject(parent)
{
    // The store belongs to the client and the client to the state; all three live as long as
    // the application.
    auto *client = new QuorlinClient(store);
    m_appState = new AppState(client, this);
    client->setParent(m_appState);
}

QuorlinMacApp::~QuorlinMacApp()
{
    // The window and its screens go first; they hold the shared state.
    m_engine.reset();
    m_incubation.reset();
}

bool QuorlinMacApp::open()
{
    // The start-up requests go out with the first turn of the event loop. The window loads
    // with the launch splash alone and builds its screens in the background from then on, so
    // the requests are under way while the views are built.
    m_appState->startUp();
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_incubation = std::make_unique<ViewIncubationController>();
    m_engine->setIncubationController(m_incubation.get());
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    m_engine->setInitialProperties({{QStringLiteral("appState"), QVariant::fromValue(m_appState)}});
    m_engine->load(QUrl(QStringLiteral("qrc:/Quorlin/app/Main.qml")));
    // The media library is loaded off the GUI thread as soon as a title's detail screen or the
    // player is current, so neither the start nor browsing waits for it or holds its memory,
    // and the first playback finds it loaded.
    connect(m_appState, &AppState::currentRouteChanged, this, [this] {
        const int kind = m_appState->currentRouteKind();
        if (!m_mediaPreloaded && (kind == MacRouteKind::Detail || kind == MacRouteKind::Player)) {
            m_mediaPreloaded = true;
            quorlin::mpvlib::preload();
        }
    });
    // What the start-up needed only (the splash's pictures, the views' build) goes back to the
    // system once the splash has cleared: the allocator keeps freed memory otherwise.
    connect(m_appState, &AppState::showSplashChanged, this, [this] {
        if (m_appState->showSplash())
            return;
        QTimer::singleShot(1000, this, [] { releaseFreedMemory(); });
        // From now on the window's own pace of building in the background applies.
        if (QQuickWindow *w = window())
            m_incubation->handOver(m_engine.get(), w->incubationController());
    });
    return window() != nullptr;
}

QQuickWindow *QuorlinMacApp::window() const
{
    if (!m_engine || m_engine->rootObjects().isEmpty())
        return nullptr;
    return qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
}

void QuorlinMacApp::releaseFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void QuorlinMacApp::prepareProcess()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    // On X11 Qt's GL contexts are GLX by default; VA-API hands decoded video frames to GL only
    // through EGL, so the windows use Qt's EGL integration unless the environment chose one.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "xcb_egl");
}

void QuorlinMacApp::configureApplication(QGuiApplication *app)
{
    QGuiApplication::setApplicationName(QStringLiteral("Quorlin"));
    QGuiApplication::setOrganizationName(QStringLiteral("Quorlin"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("澜映"));
    QGuiApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    // The application ends when its last window closes.
    QGuiApplication::setQuitOnLastWindowClosed(true);
    // libmpv refuses to start under any numeric locale but "C".
    std::setlocale(LC_NUMERIC, "C");
    installQtTranslation(app);
}

bool QuorlinMacApp::installQtTranslation(QCoreApplication *app)
{
    auto *translator = new QTranslator(app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
