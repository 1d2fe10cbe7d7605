#pragma once

#include "ScreenModel.h"

#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// What the top bar shows, computed from the shared AppState: the back button while there is
// somewhere to go back to, the tabs ("首页" and one per channel of the home feed, with the
// active one), the search and member buttons and the clock ("HH:mm" local time, refreshed every
// 20 s while the bar exists). Its actions go through AppState.
class TopNavBarModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool backVisible READ backVisible NOTIFY stateChanged)
    Q_PROPERTY(bool homeActive READ homeActive NOTIFY stateChanged)
    // One map per channel of the feed: title, path. Changes only when the channels do.
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY tabsChanged)
    // Whether each channel tab stands for the current route (same order as `tabs`).
    Q_PROPERTY(QVariantList activeTabs READ activeTabs NOTIFY stateChanged)
    Q_PROPERTY(bool searchActive READ searchActive NOTIFY stateChanged)
    Q_PROPERTY(bool profileActive READ profileActive NOTIFY stateChanged)
    Q_PROPERTY(bool hasMember READ hasMember NOTIFY memberChanged)
    Q_PROPERTY(QString memberLabel READ memberLabel NOTIFY memberChanged)
    Q_PROPERTY(QString memberSymbol READ memberSymbol NOTIFY memberChanged)
    Q_PROPERTY(QString timeString READ timeString NOTIFY timeStringChanged)
    Q_PROPERTY(QString searchShortcutText READ searchShortcutText CONSTANT)
    Q_PROPERTY(QString backHelpText READ backHelpText CONSTANT)

public:
    static constexpr int clockIntervalMs = 20000;
    // How far one wheel notch (120 units) moves the tab strip sideways, in points.
    static constexpr qreal stripPointsPerNotch = 48;

    explicit TopNavBarModel(QObject *parent = nullptr);

    bool backVisible() const;
    bool homeActive() const;
    QVariantList tabs() const { return m_tabs; }
    QVariantList activeTabs() const;
    bool searchActive() const;
    bool profileActive() const;
    bool hasMember() const;
    QString memberLabel() const;
    QString memberSymbol() const;
    QString timeString() const { return m_timeString; }
    QString searchShortcutText() const;
    // The back button's help text, naming the window's real back shortcut.
    QString backHelpText() const;

    // The clock's text for a local time: "HH:mm", 24-hour day.
    static QString formatClock(const QTime &time);

    // The tab strip's horizontal offset kept within [0, max(0, contentWidth − viewWidth)]:
    // nothing to scroll while the tabs fit.
    Q_INVOKABLE static qreal clampStripOffset(qreal offset, qreal contentWidth, qreal viewWidth);
    // The offset after one vertical wheel event over the strip: a touchpad's pixels when it
    // gives them, else the wheel's notches (wheel down moves towards the last tab); clamped.
    Q_INVOKABLE static qreal stripOffsetAfterWheel(qreal offset, int angleDeltaY, int pixelDeltaY,
                                                   qreal contentWidth, qreal viewWidth);

    Q_INVOKABLE void goBack();
    Q_INVOKABLE void goHome();
    // Replaces the stack with [home, category] of the channel at that index of the feed.
    Q_INVOKABLE void openTab(int index);
    Q_INVOKABLE void openSearch();
    Q_INVOKABLE void openProfile();

signals:
    void stateChanged();
    void tabsChanged();
    void memberChanged();
    void timeStringChanged();

protected:
    void attach(AppState *state) override;

private:
    void refreshClock();
    void refreshTabs();

    QString m_timeString;
    QVariantList m_tabs;
    QTimer m_clock;
};
