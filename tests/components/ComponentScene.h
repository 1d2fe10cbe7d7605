#pragma once

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

// A real window holding one QML scene, for the component tests.
class ComponentScene
{
public:
    // `body` is the content of the window's root Item (imports QtQuick, Layouts and Quorlin).
    bool load(const QByteArray &body, QSize size = QSize(900, 600))
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        const QByteArray qml = "import QtQuick\nimport QtQuick.Window\nimport QtQuick.Layouts\n"
                               "import Quorlin\n"
                               "Window { color: '#07090E'; width: " + QByteArray::number(size.width())
                               + "; height: " + QByteArray::number(size.height())
                               + "; visible: true\n" + body + "\n}\n";
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/test/Scene.qml")));
        std::unique_ptr<QObject> object(component.create());
        if (!object) {
            qWarning().noquote() << component.errorString();
            return false;
        }
        window.reset(qobject_cast<QQuickWindow *>(object.release()));
        if (!window)
            return false;
        window->requestActivate();
        return QTest::qWaitForWindowExposed(window.get());
    }

    template<typename T = QQuickItem>
    T *find(const char *name) const
    {
        return window ? window->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }

    // Saves what the window shows as a test artefact (build folder, test-artifacts/).
    void screenshot(const QString &name) const
    {
        const QString dir = QStringLiteral(QUORLIN_BINARY_DIR "/test-artifacts");
        QDir().mkpath(dir);
        window->grabWindow().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Moves the pointer onto the centre of an item (or to a point of the window).
    void hover(QQuickItem *item) const
    {
        const QPointF c = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseMove(window.get(), c.toPoint());
    }
    void moveTo(QPoint p) const { QTest::mouseMove(window.get(), p); }
    void click(QQuickItem *item) const
    {
        const QPointF c = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, c.toPoint());
    }

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
};
