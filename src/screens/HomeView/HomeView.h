#pragma once

#include <QString>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "ApiModels.h"
#include "HomeSectionModel.h"
#include "RecordListModel.h"
#include "ScreenModel.h"

// The home screen's view state over the shared feed of AppState: which state the screen is in
// (loading, error, content), the rows of its scroll, the hero carousel and the texts its cards
// show. The carousel advances by itself (carouselInterval) while home is the current route and
// the feed has at least two hero titles, and holds still while a quick play or a resume runs;
// the timer lives on the GUI thread's event loop, so it keeps firing while the user scrolls or
// drags. Construction does no I/O.
class HomeView : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ScreenState screenState READ screenState NOTIFY screenStateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY screenStateChanged)
    Q_PROPERTY(HomeSectionModel *sections READ sections CONSTANT)

    Q_PROPERTY(int shownHeroIndex READ shownHeroIndex NOTIFY heroChanged)
    Q_PROPERTY(int heroCount READ heroCount NOTIFY heroChanged)
    // The page dots: a window of at most `maxHeroDots` dots over the hero titles, from the
    // title `heroDotFirst` on; none below two titles. The window follows the shown title: it
    // moves only when that title would reach a dot at the window's edge while more titles
    // lie beyond it, so the dots stay under the poster and cost the same however long the list.
    Q_PROPERTY(int heroDotCount READ heroDotCount NOTIFY heroChanged)
    Q_PROPERTY(int heroDotFirst READ heroDotFirst NOTIFY heroChanged)
    Q_PROPERTY(QVariant heroFilm READ heroFilm NOTIFY heroChanged)
    Q_PROPERTY(QString heroMeta READ heroMeta NOTIFY heroChanged)
    Q_PROPERTY(QString heroPosterUrl READ heroPosterUrl NOTIFY heroChanged)
    Q_PROPERTY(QString heroBackdropUrl READ heroBackdropUrl NOTIFY heroChanged)
    // Length of the animation of the last hero change: 450 ms for a carousel tick, 350 ms for a
    // page-dot click.
    Q_PROPERTY(int heroTransitionMs READ heroTransitionMs NOTIFY heroChanged)
    // The continue-watching row: the entry as `record`, with `episodeLabel`, `percentText` and
    // `progress` (HomeFormat.h).
    Q_PROPERTY(RecordListModel *continueWatching READ continueWatchingModel CONSTANT)

    // The scroll's position, as the row at its top and how far into that row: the view reports
    // it as the user scrolls, and starts from it when built (where the user was when home last
    // stopped being current).
    Q_PROPERTY(int scrollRow READ scrollRow NOTIFY scrollYChanged)
    Q_PROPERTY(qreal scrollY READ scrollY NOTIFY scrollYChanged)

public:
    enum ScreenState { Loading = 0, Error = 1, Content = 2 };
    Q_ENUM(ScreenState)

    // How long a hero title stays before the carousel moves on by itself.
    static constexpr int defaultCarouselInterval = 6500;
    static constexpr int tickTransitionMs = 450;
    static constexpr int dotTransitionMs = 350;
    static constexpr int continueWatchingLimit = 12;
    // As many dots as fit under the 210-wide poster: 22 + 14 × 7 wide, 6 apart.
    static constexpr int maxHeroDots = 15;

    explicit HomeView(QObject *parent = nullptr);

    ScreenState screenState() const { return m_screenState; }
    QString errorText() const { return m_errorText; }
    HomeSectionModel *sections() const { return m_sections; }

    int heroIndex() const { return m_heroIndex; }
    int shownHeroIndex() const;
    int heroCount() const { return int(m_feed.hero.size()); }
    int heroDotCount() const;
    int heroDotFirst() const { return m_heroDotFirst; }
    QVariant heroFilm() const;
    QString heroMeta() const;
    QString heroPosterUrl() const;
    QString heroBackdropUrl() const;
    int heroTransitionMs() const { return m_heroTransitionMs; }
    const RecordList<WatchHistoryItem> &continueWatching() const { return *m_continueWatching; }
    RecordListModel *continueWatchingModel() const { return m_continueWatching; }

    int carouselInterval() const { return m_timer.interval(); }
    void setCarouselInterval(int ms);
    bool carouselRunning() const { return m_timer.isActive(); }
    int scrollRow() const { return m_scrollRow; }
    qreal scrollY() const { return m_scrollY; }
    Q_INVOKABLE void noteScroll(int row, qreal y);

    // A page-dot click: shows the hero title at `index`.
    Q_INVOKABLE void selectHero(int index);
    // One step of the carousel, as the timer does it (guards included).
    void advanceHero();

    // Actions of the screen.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void openProfile();
    Q_INVOKABLE void playHero();
    Q_INVOKABLE void openHeroDetail();
    Q_INVOKABLE void openFilm(const FilmCard &film);
    Q_INVOKABLE void resume(const WatchHistoryItem &item);
    // The "更多" action of the shelf in the scroll's row `row`.
    Q_INVOKABLE void openShelfChannel(int row);

signals:
    void screenStateChanged();
    // The carousel's index moved (heroIndex), whether or not the shown title changed.
    void heroIndexChanged();
    void heroChanged();
    void scrollYChanged();

protected:
    void attach(AppState *state) override;

private:
    void onFeedChanged();
    void onStatusChanged();
    void updateTimer();
    void onRouteChanged();
    bool homeIsCurrent() const;
    void setHeroIndex(int index, int transitionMs);
    void placeDotWindow();

    HomeData m_feed;
    HomeSectionModel *m_sections = nullptr;
    ScreenState m_screenState = Loading;
    QString m_errorText;
    int m_heroIndex = 0;
    int m_heroTransitionMs = tickTransitionMs;
    int m_heroDotFirst = 0;
    RecordList<WatchHistoryItem> *m_continueWatching = nullptr;
    QTimer m_timer;
    int m_scrollRow = 0;
    qreal m_scrollY = 0;
    bool m_wasCurrent = false;
};
