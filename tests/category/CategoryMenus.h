#pragma once

// The header menus of the channel screen in a window test: the entries of the open menu, and
// one entry once the menu is open and laid out (a click before its list is laid out would land
// on the wrong entry).

#include "QuickTestSupport.h"

#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QtTest>

namespace categorytest {

// The titles of the open menu's entries, top to bottom.
inline QStringList openMenuEntries(QQuickItem *scene)
{
    QStringList titles;
    for (int i = 0; i < 100; ++i) {
        const QList<QQuickItem *> entries = quorlin::test::shownItems(scene, QStringLiteral("menuEntry%1").arg(i));
        if (entries.isEmpty())
            break;
        titles << entries.first()->property("text").toString();
    }
    return titles;
}

inline QQuickItem *openMenuEntry(QQuickItem *scene, int entry)
{
    QQuickItem *found = nullptr;
    QTest::qWaitFor([&] {
        const QList<QQuickItem *> e = quorlin::test::shownItems(scene, QStringLiteral("menuEntry%1").arg(entry));
        found = e.isEmpty() ? nullptr : e.first();
        return found && found->height() > 0 && (entry == 0 || found->y() > 0);
    }, 3000);
    return found;
}

} // namespace categorytest
