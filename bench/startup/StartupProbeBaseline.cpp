// The baseline of the start-up benchmark: a minimal Qt Quick window, set up the way the client
// sets up its own (OpenGL scene graph, an application engine loading one window). Prints
// "frame" on its first frame on screen and keeps running until it is ended (so its memory can
// be read with the window shown).

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <atomic>
#include <cstdio>

int main(int argc, char *argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick
import QtQuick.Window
Window {
    width: 1360; height: 840; visible: true; color: "#07090E"; title: "baseline"
    Text { anchors.centerIn: parent; text: "首页"; color: "white"; font.pixelSize: 14 }
})");
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    static std::atomic<bool> reported{false};
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [] {
        if (!reported.exchange(true)) {
            std::fputs("frame\n", stdout);
            std::fflush(stdout);
        }
    }, Qt::DirectConnection);
    return app.exec();
}
