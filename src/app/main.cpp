#include <QFont>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>

#include <clocale>

Q_IMPORT_QML_PLUGIN(QuorlinPlugin)

int main(int argc, char *argv[])
{
    // Video is drawn through OpenGL; the choice must be made before the first window exists.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Quorlin"));
    QGuiApplication::setOrganizationName(QStringLiteral("Quorlin"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("澜映"));
    QGuiApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    // libmpv refuses to start under any numeric locale but "C".
    std::setlocale(LC_NUMERIC, "C");

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Quorlin/app/Main.qml")));
    return app.exec();
}
