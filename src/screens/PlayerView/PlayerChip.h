#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

// The rows of the player's chip lists, as the views show them.

// A chip of a drawer tab (an episode, a resource site, a speed): its label and whether it is
// the selected one.
struct PlayerChip
{
    Q_GADGET
    QML_VALUE_TYPE(playerChip)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(bool selected MEMBER selected)
public:
    QString label;
    bool selected = false;

    friend bool operator==(const PlayerChip &, const PlayerChip &) = default;
};

// A chip of the dock that opens a drawer tab: the tab, the chip's title and symbol, and the
// name the chip goes by ("sourceChip", ...).
struct PlayerDrawerChip
{
    Q_GADGET
    QML_VALUE_TYPE(playerDrawerChip)
    Q_PROPERTY(int tab MEMBER tab)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString name MEMBER name)
public:
    int tab = -1;
    QString title;
    QString symbol;
    QString name;

    friend bool operator==(const PlayerDrawerChip &, const PlayerDrawerChip &) = default;
};
