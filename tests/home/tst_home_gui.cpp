#include "GuiTest.h"
#include "QuickTestSupport.h"
#include "QuorlinColors.h"
#include "StatusViewLook.h"

#include "AppState.h"
#include "HomeTestSupport.h"
#include "HomeView.h"
#include "MacRouteKind.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

#include <memory>

using namespace quorlin::test;

namespace {

FilmCard film(qint64 id, const QString &title)
{
    FilmCard f;
    f.id = id;
    f.title = title;
    f.rate = QStringLiteral("8.6");
    f.genres = {QStringLiteral("剧情"), QStringLiteral("悬疑"), QStringLiteral("动作")};
    f.year = QStringLiteral("2024");
    f.episodeInfo = QStringLiteral("更新至12集");
    f.synopsis = QStringLiteral("一段关于坚持与重逢的故事。");
    return f;
}

HomeData feed(int heroCount, int shelfCount = 3, int continueCount = 20)
{
    HomeData d;
    for (int i = 0; i < heroCount; ++i)
        d.hero << film(100 + i, QStringLiteral("主打%1").arg(i));
    for (int i = 0; i < continueCount; ++i) {
        WatchHistoryItem h;
        h.id = QStringLiteral("h%1").arg(i);
        h.title = QStringLiteral("续看%1").arg(i);
        h.episode = i;
        h.percent = i == 0 ? 0 : (i == 1 ? 100 : 40);
        d.continueWatching << h;
    }
    for (int s = 0; s < shelfCount; ++s) {
        TvShelf shelf;
        shelf.id = QStringLiteral("s%1").arg(s);
        shelf.title = QStringLiteral("片单%1").arg(s);
        shelf.channel = s == 1 ? QString() : QStringLiteral("tv");
        for (int i = 0; i < 30; ++i)
            shelf.items << film(1000 + s * 100 + i, QStringLiteral("片%1-%2").arg(s).arg(i));
        d.shelves << shelf;
    }
    return d;
}

} // namespace

// The home screen in a real window over an application state with a given feed.
class TestHomeGui : public QObject
{
    Q_OBJECT

    std::unique_ptr<FeedState> m_state;
    std::unique_ptr<QQuickView> m_view;

    QQuickItem *root() const { return m_view->rootObject(); }
    HomeView *model() const { return root()->property("model").value<HomeView *>(); }
    QQuickItem *scroll() const { return findItem(root(), "homeScroll"); }

    void show(const HomeData &data, bool loading = false)
    {
        m_state->setHomeData(data);
        m_state->setHomeLoading(loading);
        QTest::qWait(50);
    }

    // The home screen as the root view builds it each time home becomes current.
    bool buildView()
    {
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->setColor(QColor("#07090E"));
        m_view->resize(1360, 840);
        m_view->setInitialProperties({{"appState", QVariant::fromValue(static_cast<AppState *>(m_state.get()))},
                                      {"route", QVariant::fromValue(MacRoute::home())}});
        m_view->setSource(QUrl(QStringLiteral("qrc:/Quorlin/screens/HomeView/HomeScreen.qml")));
        if (m_view->status() != QQuickView::Ready) {
            qWarning() << m_view->errors();
            return false;
        }
        m_view->show();
        return QTest::qWaitForWindowExposed(m_view.get());
    }

private slots:
    void init()
    {
        m_state = std::make_unique<FeedState>(nullptr);
        QVERIFY(buildView());
    }
    void cleanup()
    {
        m_view.reset();
        m_state.reset();
    }

    void states()
    {
        // The application starts loading with an empty feed: the loading view alone.
        QVERIFY(shown(findItem(root(), "homeLoading")));
        QCOMPARE(findItem(root(), "homeLoading")->property("message").toString(), QStringLiteral("正在加载精彩内容…"));
        QVERIFY(!shown(scroll()));
        QVERIFY(!shown(findItem(root(), "homeError")));

        // Loading and an error at once: loading wins.
        m_state->setHomeError(QStringLiteral("HTTP 502"));
        QVERIFY(shown(findItem(root(), "homeLoading")));
        m_state->setHomeLoading(false);
        QTRY_VERIFY(shown(findItem(root(), "homeError")));
        QCOMPARE(findItem(root(), "statusText")->property("text").toString(), QStringLiteral("HTTP 502"));
        QCOMPARE(findItem(root(), "statusSymbol")->property("name").toString(), QStringLiteral("wifi.exclamationmark"));
        // The home error view's own look: a gold symbol, the text in textSecondary, 14 apart,
        // "重新加载" with its arrow.
        QCOMPARE(statusLook(findItem(root(), "homeError")),
                 (StatusLook{"wifi.exclamationmark", QuorlinColors::goldPrimary(), QuorlinColors::textSecondary(), 14,
                             "重新加载", "arrow.clockwise"}));
        QCOMPARE(findItem(root(), "retryButton")->property("title").toString(), QStringLiteral("重新加载"));
        QCOMPARE(findItem(root(), "statusActionButton")->property("title").toString(), QStringLiteral("设置服务器地址"));
        QVERIFY(!shown(findItem(root(), "homeLoading")));

        // "设置服务器地址" opens the profile once.
        click(m_view.get(), findItem(root(), "statusActionButton"));
        QCOMPARE(m_state->currentRouteKind(), int(MacRouteKind::Profile));
        m_state->pop();

        // A feed arrives: content; a failed reload over it keeps it, with no error text.
        m_state->setHomeError(std::nullopt);
        show(feed(1, 1, 0));
        QVERIFY(shown(scroll()));
        m_state->setHomeError(QStringLiteral("HTTP 502"));
        QVERIFY(shown(scroll()));
        QVERIFY(!shown(findItem(root(), "homeError")));
        QVERIFY(shown(findItem(root(), "heroSection")));
    }

    void hero()
    {
        show(feed(5));
        auto *section = findItem(root(), "heroSection");
        QVERIFY(shown(section));
        QCOMPARE(section->height(), 490.0);
        QCOMPARE(section->width(), 1360.0);
        QCOMPARE(shownItems(root(), "heroTitle").value(0)->property("text").toString(), QStringLiteral("主打0"));
        QCOMPARE(shownItems(root(), "heroMeta").value(0)->property("text").toString(),
                 QStringLiteral("★ 8.6 · 剧情 / 悬疑 · 2024 · 更新至12集"));
        QVERIFY(shown(shownItems(root(), "heroSynopsis").value(0)));
        auto *poster = shownItems(root(), "heroPoster").value(0);
        QCOMPARE(poster->size(), QSizeF(210, 315));
        // The poster column's right edge is 36 from the screen's; the text starts at 36.
        QCOMPARE(poster->mapToItem(section, QPointF(poster->width(), 0)).x(), 1360.0 - 36);
        QCOMPARE(shownItems(root(), "heroText").value(0)->mapToItem(section, QPointF(0, 0)).x(), 36.0);

        // Five dots, the shown one long.
        for (int i = 0; i < 5; ++i) {
            auto *dot = findItem(root(), QStringLiteral("heroDot%1").arg(i));
            QVERIFY(dot);
            QTRY_COMPARE(dot->width(), i == 0 ? 22.0 : 7.0);
            QCOMPARE(dot->height(), 5.0);
        }
        click(m_view.get(), findItem(root(), "heroDot3"));
        QCOMPARE(model()->heroIndex(), 3);
        QTRY_COMPARE(findItem(root(), "heroDot3")->width(), 22.0);
        QTRY_COMPARE(findItem(root(), "heroDot0")->width(), 7.0);
        QTRY_COMPARE(shownItems(root(), "heroTitle").size(), 1);
        QCOMPARE(shownItems(root(), "heroTitle").value(0)->property("text").toString(), QStringLiteral("主打3"));

        // The detail button and the poster open the shown title.
        click(m_view.get(), shownItems(root(), "heroDetailButton").value(0));
        QCOMPARE(m_state->currentRouteKind(), int(MacRouteKind::Detail));
        QCOMPARE(m_state->currentRoute().target().title, QStringLiteral("主打3"));
        m_state->pop();
        click(m_view.get(), shownItems(root(), "heroPosterButton").value(0));
        QCOMPARE(m_state->currentRouteKind(), int(MacRouteKind::Detail));
        QCOMPARE(m_state->routeCount(), 2);
        m_state->pop();

        // One hero title: no dots, and no meta line when it has no facts.
        HomeData one = feed(1);
        one.hero[0].rate = QStringLiteral("0");
        one.hero[0].genres.clear();
        one.hero[0].year.clear();
        one.hero[0].episodeInfo.clear();
        show(one);
        QTRY_VERIFY(!shown(findItem(root(), "heroDots")));
        QTRY_VERIFY(shownItems(root(), "heroMeta").isEmpty());
    }

private:
    // The page dots as they stand: at most 15, the row under the poster, the shown title's
    // dot among them and long.
    void checkHeroDots(int shownIndex)
    {
        QQuickItem *section = findItem(root(), "heroSection");
        QQuickItem *row = findItem(root(), "heroDots");
        QVERIFY(shown(row));
        int dots = 0;
        for (QQuickItem *child : row->childItems())
            dots += child->objectName().startsWith(QLatin1String("heroDot")) ? 1 : 0;
        QCOMPARE(dots, HomeView::maxHeroDots);
        QQuickItem *poster = shownItems(root(), "heroPoster").value(0);
        QVERIFY(poster);
        const QRectF area = poster->mapRectToItem(section, QRectF(0, 0, poster->width(), poster->height()));
        QTRY_VERIFY(row->width() <= area.width());
        const QRectF at = row->mapRectToItem(section, QRectF(0, 0, row->width(), row->height()));
        QVERIFY2(at.left() >= area.left() && at.right() <= area.right() && at.bottom() <= section->height(),
                 qPrintable(QStringLiteral("dots at %1-%2, poster at %3-%4")
                                .arg(at.left()).arg(at.right()).arg(area.left()).arg(area.right())));
        QQuickItem *current = findItem(row, QStringLiteral("heroDot%1").arg(shownIndex));
        QVERIFY2(current, qPrintable(QStringLiteral("no dot for title %1").arg(shownIndex)));
        QTRY_COMPARE(current->width(), 22.0);
    }

    void saveShot(const QString &name)
    {
        const QString dir = QStringLiteral(QUORLIN_BINARY_DIR "/test-artifacts");
        QDir().mkpath(dir);
        m_view->grabWindow().save(dir + "/" + name);
    }

private slots:
    // 100,000 hero titles: at most 15 dots, all under the poster, the shown one among them
    // as the carousel steps, jumps to the last title and wraps; a dot opens its own title.
    void manyHeroTitles()
    {
        show(feed(100000, 1, 0));
        QVERIFY(shown(findItem(root(), "heroSection")));
        checkHeroDots(0);
        saveShot("home-hero-many-dots.png");
        for (int i = 0; i < 20; ++i)
            model()->advanceHero();
        checkHeroDots(20);
        // A dot beyond the shown one says there are more.
        QVERIFY(findItem(root(), "heroDot21"));
        model()->selectHero(99999);
        checkHeroDots(99999);
        model()->advanceHero();
        checkHeroDots(0);
        click(m_view.get(), findItem(root(), "heroDot3"));
        QCOMPARE(model()->heroIndex(), 3);
        checkHeroDots(3);
        QTRY_COMPARE(shownItems(root(), "heroTitle").size(), 1);
        QCOMPARE(shownItems(root(), "heroTitle").value(0)->property("text").toString(), QStringLiteral("主打3"));
    }

    // The carousel keeps moving while the page scrolls.
    void carouselWhileScrolling()
    {
        show(feed(3));
        model()->setCarouselInterval(120);
        QSignalSpy ticks(model(), &HomeView::heroIndexChanged);
        auto *list = scroll();
        // The page moves on every frame until three steps were seen (or a generous time-out on
        // a loaded machine).
        QElapsedTimer t;
        t.start();
        qreal y = 0;
        while (ticks.size() < 3 && t.elapsed() < 15000) {
            y = y >= 1500 ? 0 : y + 4;
            list->setProperty("contentY", y);
            QTest::qWait(16);
        }
        QVERIFY2(ticks.size() >= 3, qPrintable(QString::number(ticks.size())));
        QCOMPARE(model()->heroIndex(), int(ticks.size() % 3));
    }

    // The carousel's first step comes 6.5 s after it starts, never earlier.
    void carouselStepsOnTime()
    {
        QSignalSpy ticks(model(), &HomeView::heroIndexChanged);
        QElapsedTimer clock;
        clock.start();
        show(feed(3)); // starts the carousel
        QVERIFY(model()->carouselRunning());
        QCOMPARE(ticks.size(), 0);
        QVERIFY(ticks.wait(6500 + 3000));
        const qint64 at = clock.elapsed();
        QVERIFY2(at >= 6500 && at < 6500 + 3000, qPrintable(QString::number(at)));
    }

    // Coming back to home (a new home screen) shows the place the user left: the scroll
    // position and the hero title.
    void homeStartsWhereTheUserWas()
    {
        show(feed(3, 8));
        QTRY_VERIFY(scroll()->property("count").toInt() >= 8);
        model()->selectHero(2);
        // Where the top edge of the scroll is: which row, how far into it.
        auto place = [this] {
            QQuickItem *list = scroll();
            const qreal y = list->property("contentY").toReal() + 1;
            int row = -1;
            QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, row), Q_ARG(qreal, 10), Q_ARG(qreal, y));
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, row));
            return std::pair<int, qreal>(row, item ? y - 1 - item->y() : -1);
        };
        scroll()->setProperty("contentY", scroll()->property("originY").toReal() + 1400);
        QTest::qWait(300);
        const auto left = place();
        QVERIFY2(left.first >= 2, qPrintable(QString::number(left.first)));
        QCOMPARE(model()->scrollRow(), left.first);
        QVERIFY(qAbs(model()->scrollY() - left.second) < 0.5);
        m_state->openDetail(film(7, QStringLiteral("其他")));
        m_view.reset(); // the root view drops the home screen
        m_state->pop();
        QVERIFY(buildView());
        QTRY_VERIFY(place().first == left.first && qAbs(place().second - left.second) <= 2);
        QCOMPARE(model()->heroIndex(), 2);
        QCOMPARE(model()->shownHeroIndex(), 2);
        QTest::qWait(300);
        QVERIFY2(place().first == left.first && qAbs(place().second - left.second) <= 2,
                 qPrintable(QStringLiteral("%1 %2 / %3 %4").arg(place().first).arg(place().second).arg(left.first).arg(left.second)));
    }

    void continueWatching()
    {
        show(feed(2));
        auto *section = findItem(root(), "continueSection");
        QVERIFY(shown(section));
        QCOMPARE(findItem(section, "continueHeader")->property("title").toString(), QStringLiteral("继续观看"));
        QCOMPARE(findItem(section, "continueHeader")->property("actionLabel").toString(), QStringLiteral("全部记录"));
        auto *row = findItem(section, "rowList");
        QCOMPARE(row->property("count").toInt(), 12);

        auto *first = findItem(section, "continueCard0");
        QCOMPARE(findItem(first, "cover")->size(), QSizeF(248, 140));
        QCOMPARE(findItem(first, "episodeLabel")->property("text").toString(), QStringLiteral("第1集"));
        QVERIFY(!shown(findItem(first, "percentText")));
        QCOMPARE(findItem(first, "progressFill")->width(), 0.0);
        auto *second = findItem(section, "continueCard1");
        QCOMPARE(findItem(second, "percentText")->property("text").toString(), QStringLiteral("100%"));
        QCOMPARE(findItem(second, "progressFill")->width(), findItem(second, "progressTrack")->width());
        auto *third = findItem(section, "continueCard2");
        QCOMPARE(findItem(third, "episodeLabel")->property("text").toString(), QStringLiteral("第3集"));
        QCOMPARE(findItem(third, "progressFill")->width(), findItem(third, "progressTrack")->width() * 0.4);

        // Hover: grows 2 %, gold title. The pointer comes in from outside once the row has
        // been laid out and drawn (on a loaded machine that can take a few frames).
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        QTRY_VERIFY(first->isVisible() && first->width() == 248);
        QTest::qWait(100);
        QTest::mouseMove(m_view.get(), QPoint(5, 5));
        QTest::mouseMove(m_view.get(), centreOf(first));
        QTRY_VERIFY(first->property("hovered").toBool());
        QTRY_COMPARE(first->scale(), 1.02);
        QTRY_COMPARE(findItem(first, "title")->property("color").value<QColor>(), QColor("#FCE0A2"));
        QTest::mouseMove(m_view.get(), QPoint(5, 5));
        QTRY_COMPARE(first->scale(), 1.0);

        // A click resumes the entry: without a site it falls back to the title's detail screen.
        click(m_view.get(), first);
        QTRY_COMPARE(m_state->currentRouteKind(), int(MacRouteKind::Detail));
        QCOMPARE(m_state->currentRoute().target().title, QStringLiteral("续看0"));
        m_state->pop();

        // "全部记录" opens the profile, once.
        click(m_view.get(), findItem(findItem(section, "continueHeader"), "actionButton"));
        QCOMPARE(m_state->currentRouteKind(), int(MacRouteKind::Profile));
        QCOMPARE(m_state->routeCount(), 2);
    }

    void shelves()
    {
        show(feed(0, 3, 0));
        // Shelves are built in the background, in no fixed order.
        auto section = [this](const QString &title) -> QQuickItem * {
            QList<QQuickItem *> all;
            collect(root(), "shelfSection", &all);
            for (QQuickItem *s : all)
                if (s->property("title").toString() == title && findItem(s, "posterCard0"))
                    return s;
            return nullptr;
        };
        QTRY_VERIFY(section("片单0") && section("片单1"));
        auto *withChannel = section("片单0");
        auto *withoutChannel = section("片单1");
        QCOMPARE(findItem(withChannel, "shelfHeader")->property("title").toString(), QStringLiteral("片单0"));
        QVERIFY(shown(findItem(findItem(withChannel, "shelfHeader"), "actionButton")));
        QCOMPARE(findItem(findItem(withChannel, "shelfHeader"), "actionButton")->property("title").toString(),
                 QStringLiteral("更多"));
        QVERIFY(!shown(findItem(findItem(withoutChannel, "shelfHeader"), "actionButton")));
        // The room kept for a shelf before it is built is the room it takes.
        QCOMPARE(findItem(root(), "homeRow_shelf:s0")->height(), withChannel->implicitHeight());
        QCOMPARE(findItem(root(), "homeRow_shelf:s1")->height(), withoutChannel->implicitHeight());
        QVERIFY(withChannel->implicitHeight() > withoutChannel->implicitHeight() - 0.5);

        auto *card = findItem(withChannel, "posterCard0");
        QCOMPARE(card->width(), 170.0);
        QCOMPARE(card->mapToItem(withChannel, QPointF(0, 0)).x(), 36.0);
        auto *next = findItem(withChannel, "posterCard1");
        QCOMPARE(next->mapToItem(withChannel, QPointF(0, 0)).x(), 36.0 + 170 + 16);
        // Cards are made as they come into view, not all 30.
        auto *row = findItem(withChannel, "rowList");
        int made = 0;
        for (int i = 0; i < 30; ++i)
            made += findItem(withChannel, QStringLiteral("posterCard%1").arg(i)) ? 1 : 0;
        QVERIFY2(made < 20, qPrintable(QString::number(made)));

        click(m_view.get(), findItem(withChannel, "posterCard1"));
        QCOMPARE(m_state->currentRouteKind(), int(MacRouteKind::Detail));
        QCOMPARE(m_state->currentRoute().target().title, QStringLiteral("片0-1"));
        m_state->pop();

        click(m_view.get(), findItem(findItem(withChannel, "shelfHeader"), "actionButton"));
        QCOMPARE(m_state->currentRouteKind(), int(MacRouteKind::Category));
        QCOMPARE(m_state->currentRoute().channelPath(), QStringLiteral("tv"));
        m_state->pop();

        // A plain vertical wheel over a row scrolls the page, not the row.
        const QPoint over = centreOf(findItem(withChannel, "posterCard2"));
        const qreal pageBefore = scroll()->property("contentY").toReal();
        wheel(m_view.get(), over, QPoint(0, -120));
        QTRY_VERIFY(scroll()->property("contentY").toReal() > pageBefore);
        QCOMPARE(row->property("contentX").toReal(), -36.0);
        scroll()->setProperty("contentY", 0);
        QTest::qWait(50);

        // Shift with the wheel, a tilt wheel and a trackpad swipe scroll the row.
        const qreal x0 = row->property("contentX").toReal();
        wheel(m_view.get(), over, QPoint(0, -120), Qt::ShiftModifier);
        QTRY_COMPARE(row->property("contentX").toReal(), x0 + 120);
        wheel(m_view.get(), over, QPoint(-240, 0));
        QTRY_COMPARE(row->property("contentX").toReal(), x0 + 360);
        wheel(m_view.get(), over, QPoint(40, 0), {}, QPoint(30, 2));
        QTRY_COMPARE(row->property("contentX").toReal(), x0 + 330);
        // Never past the start.
        wheel(m_view.get(), over, QPoint(0, 1200), Qt::ShiftModifier);
        QTRY_COMPARE(row->property("contentX").toReal(), x0);
        QCOMPARE(scroll()->property("contentY").toReal(), 0.0);
    }

    // A shelf without titles takes no room; a feed with nothing shows an empty scroll.
    void emptyRows()
    {
        HomeData d = feed(0, 2, 0);
        d.shelves[0].items.clear();
        show(d);
        QList<QQuickItem *> sections;
        QTRY_VERIFY((sections.clear(), collect(root(), "shelfSection", &sections), !sections.isEmpty()));
        QCOMPARE(sections.size(), 1);
        QCOMPARE(findItem(sections.first(), "shelfHeader")->property("title").toString(), QStringLiteral("片单1"));
        // It starts at the top.
        QCOMPARE(sections.first()->mapToItem(scroll(), QPointF(0, 0)).y(), 0.0);

        show(feed(0, 0, 0));
        QVERIFY(shown(scroll()));
        QCOMPARE(scroll()->property("count").toInt(), 0);
    }
};

QUORLIN_GUI_TEST_MAIN(TestHomeGui)
#include "tst_home_gui.moc"
