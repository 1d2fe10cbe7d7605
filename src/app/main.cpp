/*
 * Sets up the process, opens the window and runs the event loop, or exits with 1 without a window.
 */
#include "QuorlinMacApp.h"

#include <QGuiApplication>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(QuorlinPlugin)

int main(int argc, char *argv[])
{
    QuorlinMacApp::prepareProcess();
    QGuiApplication app(argc, argv);
    QuorlinMacApp::configureApplication(&app);

    QuorlinMacApp quorlin;
    if (!quorlin.open())
        return 1;
    return app.exec();
}
