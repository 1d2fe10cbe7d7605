// Seeking to the end of an episode in the whole application under Xvfb, against the local
// content server and its clips: the Right arrow or the scrubber dragged past its end takes the
// episode to its end, the next episode follows by itself, and the position of the finished
// episode is not saved (an automatic advance saves nothing).

#include "../app/ShellTestApp.h"
#include "AppState.h"
#include "CinemaVideoSurface.h"
#include "E2eSupport.h"
#include "GuiTest.h"
#include "MacRouteKind.h"
#include "PlayerFormat.h"
#include "PlayerView.h"
#include "QuickTestSupport.h"

#include <QCoroTask>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <memory>

using quorlin::e2e::ContentServer;
using quorlin::e2e::testDir;
using namespace quorlin::test;

// How the end is reached.
enum class Seek { Arrow, Scrubber };
Q_DECLARE_METATYPE(Seek)

class TestPlayerEpisodeEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<ContentServer>(testDir("player-episode-end"));
        QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
        QVERIFY(m_server->waitForMedia(120000));
    }

    void cleanupTestCase() { m_server.reset(); }

    void seekingToTheEndPlaysTheNextEpisodeWithoutASave_data()
    {
        QTest::addColumn<Seek>("seek");
        QTest::addColumn<QString>("site");
        // Title 18 (剧集, 12 episodes of 24 s) is on 星河资源 as HLS and on 青柠资源 as MP4.
        QTest::newRow("Right arrow, MP4") << Seek::Arrow << QStringLiteral("qingning");
        QTest::newRow("Right arrow, HLS") << Seek::Arrow << QStringLiteral("xinghe");
        QTest::newRow("scrubber, MP4") << Seek::Scrubber << QStringLiteral("qingning");
        QTest::newRow("scrubber, HLS") << Seek::Scrubber << QStringLiteral("xinghe");
    }
    void seekingToTheEndPlaysTheNextEpisodeWithoutASave()
    {
        QFETCH(Seek, seek);
        QFETCH(QString, site);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());

        auto app = shell_test::makeApp("player-episode-end-" + site + (seek == Seek::Arrow ? "-arrow" : "-scrub"),
                                       m_server->baseUrl());
        QVERIFY(app->open());
        QQuickWindow *window = app->window();
        window->resize(1360, 840);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        AppState *state = app->appState();
        state->setShowSplash(false);
        QuorlinClient *client = state->client();

        // The title, its match on the site and that site's episodes, as the server gives them.
        auto detail = QCoro::waitFor(client->getFilmDetail(DetailTarget::film(18, QString(), QString()).lookupCard()));
        QVERIFY(detail.ok());
        std::optional<VodMatchResult> match;
        for (const VodMatchResult &m : detail->vodMatches)
            if (m.sourceKey == site)
                match = m;
        QVERIFY(match);
        auto vod = QCoro::waitFor(client->getVodDetail(VodItemRef::of(*match)));
        QVERIFY(vod.ok());
        QCOMPARE(vod->episodes.size(), 12);
        const FilmCard film = detail->film;
        state->openPlayer(PlaybackRequest(film, {*match}, 0, vod->episodes, 0, 0, {}));

        QQuickItem *screen = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((screen = findItem(window->contentItem(), "playerScreen")), 5000);
        auto *model = screen->property("model").value<PlayerView *>();
        auto *surface = screen->findChild<CinemaVideoSurface *>("videoSurface");
        QVERIFY(model && surface);
        QTRY_VERIFY_WITH_TIMEOUT(surface->framesShown() >= 3 && model->isPlaying() && !model->isBuffering()
                                     && model->currentTime() > 0.3,
                                 30000);
        QCOMPARE(model->currentEpisodeIndex(), 0);
        const double duration = model->duration();
        QVERIFY2(duration > 20 && duration < 30, qPrintable(QString::number(duration)));
        const QString secondEpisode = vod->episodes.at(1).name;

        QSignalSpy saves(model, &PlayerView::progressSaved);
        if (seek == Seek::Arrow) {
            // Ten seconds a press, the last one stopping at the end.
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(window, Qt::Key_Right);
            QCOMPARE(model->currentTime(), duration);
            QCOMPARE(model->controls()->headsUpText(),
                     QStringLiteral("快进 10秒 · ") + quorlin::player::formatTime(duration));
        } else {
            // Pressed half way along the bar, dragged past its right end, let go there.
            QQuickItem *scrubber = findItem(screen, "scrubber");
            QVERIFY(scrubber);
            const QPoint middle = scrubber->mapToScene(QPointF(scrubber->width() / 2, scrubber->height() / 2)).toPoint();
            const QPoint beyond = scrubber->mapToScene(QPointF(scrubber->width() + 16, scrubber->height() / 2)).toPoint();
            QTest::mouseMove(window, middle);
            QTRY_VERIFY(shown(scrubber));
            QTest::qWait(300); // the controls fade in
            QTest::mousePress(window, Qt::LeftButton, {}, middle);
            QVERIFY(model->controls()->isScrubbing());
            for (int x = middle.x(); x <= beyond.x(); x += 40)
                QTest::mouseMove(window, QPoint(x, middle.y()));
            QTest::mouseMove(window, beyond);
            QTest::mouseRelease(window, Qt::LeftButton, {}, beyond);
            QVERIFY(!model->controls()->isScrubbing());
            QCOMPARE(model->currentTime(), duration);
        }

        // The next episode follows by itself, from its beginning, and plays.
        QTRY_COMPARE_WITH_TIMEOUT(model->currentEpisodeIndex(), 1, 15000);
        QCOMPARE(model->titleLine(), film.title + QStringLiteral(" · ") + secondEpisode);
        const int framesBefore = surface->framesShown();
        QTRY_VERIFY_WITH_TIMEOUT(model->isPlaying() && !model->isBuffering() && model->currentTime() > 0.5
                                     && surface->framesShown() > framesBefore + 3,
                                 20000);
        QVERIFY2(model->currentTime() < 10, qPrintable(QString::number(model->currentTime())));
        QCOMPARE(state->currentRouteKind(), int(MacRouteKind::Player));
        QVERIFY(!model->hasErrorMessage());
        // Its own clip was asked for.
        const QString clip = site == QLatin1String("xinghe") ? QStringLiteral("/media/ep02/index.m3u8")
                                                              : QStringLiteral("/media/ep02/clip.mp4");
        QVERIFY2(!m_server->requestsTo(clip).isEmpty(), qPrintable(clip));

        // Nothing was saved for the finished episode, neither at its end nor on the way there.
        for (const QList<QVariant> &save : saves) {
            const auto item = save.first().value<WatchHistoryItem>();
            QVERIFY2(item.episode != 0, qPrintable(QStringLiteral("%1: saved episode 1 at %2 s")
                                                       .arg(tag).arg(item.progress)));
        }
        for (const WatchHistoryItem &item : client->store()->watchHistory())
            QVERIFY2(item.episode != 0, qPrintable(tag));

        // Leaving, once far enough in to be saved, keeps the episode that plays now.
        QTRY_VERIFY_WITH_TIMEOUT(model->currentTime() > 3.5, 10000);
        QPointer<PlayerView> alive(model);
        model->leave();
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 5000);
        const QList<WatchHistoryItem> history = client->store()->watchHistory();
        QCOMPARE(history.size(), 1);
        QCOMPARE(history.first().episode, 1);
        QCOMPARE(history.first().episodeLabel, secondEpisode);
        QVERIFY(history.first().progress < 10);
    }

private:
    std::unique_ptr<ContentServer> m_server;
};

QUORLIN_GUI_TEST_MAIN(TestPlayerEpisodeEnd)
#include "tst_player_episode_end.moc"
