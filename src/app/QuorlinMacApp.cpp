#include "QuorlinMacApp.h"

#include "AppState.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTranslator>

QuorlinMacApp::QuorlinMacApp(QObject *parent) : QObject(parent)
{
    m_appState = new AppState(nullptr, this);
}

QuorlinMacApp::~QuorlinMacApp()
{
    // The window and its screens go first; they hold the shared state.
    m_engine.reset();
}

bool QuorlinMacApp::open()
{
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    m_engine->setInitialProperties({{QStringLiteral("appState"), QVariant::fromValue(m_appState)}});
    m_engine->load(QUrl(QStringLiteral("qrc:/Quorlin/app/Main.qml")));
    return window() != nullptr;
}

QQuickWindow *QuorlinMacApp::window() const
{
    if (!m_engine || m_engine->rootObjects().isEmpty())
        return nullptr;
    return qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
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
