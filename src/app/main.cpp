#include "QuorlinMacApp.h"

#include <QFont>
#include <QGuiApplication>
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
    // The application ends when its last window closes.
    QGuiApplication::setQuitOnLastWindowClosed(true);
    // libmpv refuses to start under any numeric locale but "C".
    std::setlocale(LC_NUMERIC, "C");
    QuorlinMacApp::installQtTranslation(&app);

    QuorlinMacApp quorlin;
    if (!quorlin.open())
        return 1;
    return app.exec();
}
