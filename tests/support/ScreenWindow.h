#pragma once

// One screen's QML shown alone in a window of the client's default size and colour, as the
// root view would build it: with the shared state and the route set before it completes.
//
//   auto view = quorlin::test::showScreen("qrc:/Quorlin/screens/HomeView/HomeScreen.qml",
//                                         state, MacRoute::home());
//   QVERIFY(view);
//
// Header-only, for tests that link quorlin_core.

#include "AppState.h"
#include "MacRoute.h"

#include <QColor>
#include <QQmlEngine>
#include <QQuickView>
#include <QString>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace quorlin::test {

// The window is shown, asked for the focus and exposed; null (with the QML errors logged)
// when the screen does not load or the window is not exposed.
inline std::unique_ptr<QQuickView> showScreen(const QString &qrcUrl, AppState *state, const MacRoute &route)
{
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setColor(QColor("#07090E"));
    view->resize(1360, 840);
    view->setInitialProperties({{"appState", QVariant::fromValue(state)}, {"route", QVariant::fromValue(route)}});
    view->setSource(QUrl(qrcUrl));
    if (view->status() != QQuickView::Ready) {
        qWarning() << view->errors();
        return nullptr;
    }
    view->show();
    view->requestActivate(); // no window manager: give the window the focus
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    return view;
}

} // namespace quorlin::test
