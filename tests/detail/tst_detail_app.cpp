// The detail screen inside the whole application, against the local content server, under
// Xvfb: a poster on home opens its title's overview with the server's title, facts and
// related titles, and a related title replaces the content.

#include "../app/ShellTestApp.h"
#include "QuickTestSupport.h"
#include "AppState.h"
#include "DetailView.h"
#include "E2eSupport.h"
#include "GuiTest.h"
#include "CinemaVideoSurface.h"
#include "MacRouteKind.h"
#include "PlayerView.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using quorlin::e2e::ContentServer;
using quorlin::e2e::testDir;
using quorlin::e2e::waitUntil;
using namespace quorlin::test;

namespace {

QJsonObject fetchData(const QString &url) { return quorlin::e2e::fetchJson(url).value("data").toObject(); }

QString textOf(QQuickItem *item) { return item ? item->property("text").toString() : QString(); }

} // namespace

class TestDetailApp : public QObject
{
    Q_OBJECT
private slots:
    void posterOpensOverviewAndRelatedTitleReplacesIt()
    {
        ContentServer server(testDir("detail-app"));
        QVERIFY2(server.start({"--no-media"}), qPrintable(server.errorString()));
        const shell_test::ShownApp app = shell_test::showApp("detail-app-client", server.baseUrl());
        QVERIFY(app.window);
        QQuickWindow *window = app.window;
        AppState *state = app.state;
        QQuickItem *root = app.root;

        // Home: the first poster of a shelf inside the window (shelves further down are built
        // in the background and may be found first).
        QQuickItem *poster = nullptr;
        QVERIFY(waitUntil([&] {
            poster = nullptr;
            for (QQuickItem *card : shownItems(root, "posterCard0")) {
                const QPointF centre = card->mapToScene(QPointF(card->width() / 2, card->height() / 2));
                if (centre.y() > 0 && centre.y() < window->height() - 20) {
                    poster = card;
                    break;
                }
            }
            return poster != nullptr;
        }, 20000));
        const qint64 filmId = poster->property("film").value<FilmCard>().id;
        QVERIFY(filmId >= 1);
        // The row settles before the click; on a loaded machine a click that lands while home is
        // still laying out is lost, so it is given again.
        for (int attempt = 0; attempt < 3 && state->currentRouteKind() != int(MacRouteKind::Detail); ++attempt) {
            QTest::qWait(300);
            click(window, poster);
            QTest::qWaitFor([&] { return state->currentRouteKind() == int(MacRouteKind::Detail); }, 3000);
        }
        QCOMPARE(state->currentRouteKind(), int(MacRouteKind::Detail));

        const QJsonObject expected = fetchData(server.baseUrl() + "/api/tv/film/" + QString::number(filmId));
        const QJsonObject film = expected.value("film").toObject();
        QVERIFY(!film.value("title").toString().isEmpty());
        QVERIFY(!expected.value("related").toArray().isEmpty());

        QQuickItem *screen = waitForItem(root, "detailScreen", 5000);
        QVERIFY(screen);
        auto *view = screen->property("view").value<DetailView *>();
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(shown(findItem(screen, "detailOverview")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(textOf(findItem(screen, "detailTitle")), film.value("title").toString(), 10000);
        QVERIFY(shown(findItem(screen, "detailTitle")));
        // The facts as the server sent them: its rating and year lead the line.
        const QString facts = textOf(findItem(screen, "detailFactLine"));
        QVERIFY2(facts.startsWith(QStringLiteral("★ ") + film.value("rate").toString().trimmed()
                                  + QStringLiteral(" · ") + film.value("year").toString()),
                 qPrintable(facts));
        QVERIFY(shown(findItem(screen, "detailFactLine")));
        QVERIFY(shown(findItem(screen, "detailPlayButton")));
        QVERIFY(shown(findItem(screen, "detailRail")));
        QCOMPARE(findItem(screen, "detailRail")->width(), 196.0);
        // The content server lists three resource sites.
        QTRY_VERIFY_WITH_TIMEOUT(shown(findItem(screen, "railSite_xinghe")), 5000);

        QQuickItem *related = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((related = shownItems(screen, "relatedCard0").value(0)), 10000);
        QCOMPARE(related->width(), 170.0);
        const QString relatedTitle =
            expected.value("related").toArray().first().toObject().value("title").toString();
        QCOMPARE(related->property("film").value<FilmCard>().title, relatedTitle);

        // The title's backdrop behind everything, blurred and dimmed.
        QQuickItem *backdrop = findItem(screen, "detailBackdropImage");
        QVERIFY(shown(backdrop));
        QTRY_VERIFY_WITH_TIMEOUT(backdrop->property("hasImage").toBool(), 10000);
        QCOMPARE(backdrop->property("urlString").toString(), film.value("backdrop").toString());
        QCOMPARE(backdrop->property("blurRadius").toReal(), 20.0);
        QCOMPARE(backdrop->opacity(), 0.32);

        QTest::qWait(500); // images in
        const QString artifacts = QStringLiteral(QUORLIN_BINARY_DIR "/test-artifacts");
        QDir().mkpath(artifacts);
        QVERIFY(window->grabWindow().save(artifacts + "/detail-overview.png"));

        // A related title: a new detail route on the same screen, whose content it replaces.
        const int routes = state->routeCount();
        click(window, related);
        QTRY_COMPARE_WITH_TIMEOUT(state->routeCount(), routes + 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(textOf(findItem(screen, "detailTitle")), relatedTitle, 10000);
        QCOMPARE(findItem(root, "detailScreen"), screen);
        QVERIFY(view->playEnabled());
        QVERIFY(!view->hasActiveSource());

        // Back with the pointer on the back button, far from the row: no related card keeps the
        // hover look of the card that was clicked.
        QQuickItem *back = findItem(root, "backButton");
        QVERIFY(shown(back));
        click(window, back);
        QTRY_COMPARE_WITH_TIMEOUT(state->routeCount(), routes, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(textOf(findItem(screen, "detailTitle")), film.value("title").toString(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shown(shownItems(screen, "relatedCard0").value(0)), 10000);
        const auto hoveredCards = [&] {
            QStringList out;
            for (int i = 0; i < 40; ++i)
                for (QQuickItem *card : shownItems(screen, QStringLiteral("relatedCard%1").arg(i)))
                    if (card->property("isHovered").toBool() || card->property("hoverAmount").toReal() > 0)
                        out << card->objectName();
            return out;
        };
        QTRY_COMPARE_WITH_TIMEOUT(hoveredCards(), QStringList(), 3000);
        QVERIFY(window->grabWindow().save(artifacts + "/detail-back-from-related.png"));
    }
    // The play button finds a source by itself and the video plays; a title no site carries
    // shows why nothing plays.
    void playButtonPlaysOrSaysWhyNot()
    {
        ContentServer server(testDir("detail-app-play"));
        QVERIFY2(server.start({"--sourceless-title"}, 120000), qPrintable(server.errorString()));
        const shell_test::ShownApp app = shell_test::showApp("detail-app-play-client", server.baseUrl());
        QVERIFY(app.window);
        QQuickWindow *window = app.window;
        AppState *state = app.state;
        QQuickItem *root = app.root;

        // A catalogue title the server has matches for.
        const ContentServer::Title title = server.titleWithSources();
        QVERIFY(title.id > 0);
        FilmCard film;
        film.id = title.id;
        film.title = title.title;
        state->openDetail(film);
        QQuickItem *screen = waitForItem(root, "detailScreen", 5000);
        QVERIFY(screen);
        // The detail screen goes once the player is shown: the failure message reads it only while
        // it is there.
        QPointer<DetailView> view = screen->property("view").value<DetailView *>();
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(view->playEnabled(), 10000);
        QQuickItem *play = findItem(screen, "detailPlayButton");
        QVERIFY(shown(play));
        QTest::qWait(300); // the overview settles before the click
        click(window, play);
        QTRY_VERIFY_WITH_TIMEOUT(view->quickPlaying() || state->currentRouteKind() == int(MacRouteKind::Player),
                                 5000);
        QTRY_VERIFY2_WITH_TIMEOUT(state->currentRouteKind() == int(MacRouteKind::Player),
                                  qPrintable(view ? view->quickPlayErrorText() : QString()), 40000);
        QQuickItem *player = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((player = findItem(root, "playerScreen")), 5000);
        auto *model = player->property("model").value<PlayerView *>();
        auto *surface = player->findChild<CinemaVideoSurface *>("videoSurface");
        QVERIFY(model && surface);
        QTRY_VERIFY_WITH_TIMEOUT(surface->framesShown() >= 3 && model->currentTime() > 0.3, 30000);
        state->pop();
        QTRY_COMPARE_WITH_TIMEOUT(state->currentRouteKind(), int(MacRouteKind::Detail), 5000);

        // The title no site carries.
        FilmCard orphan;
        orphan.id = 9000;
        orphan.title = QStringLiteral("无源孤影");
        state->openDetail(orphan);
        // Back from the player the detail screen is a new one.
        QTRY_VERIFY_WITH_TIMEOUT((screen = findItem(root, "detailScreen")), 5000);
        view = screen->property("view").value<DetailView *>();
        QVERIFY(view);
        QTRY_COMPARE_WITH_TIMEOUT(textOf(findItem(screen, "detailTitle")), orphan.title, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(view->playEnabled(), 10000);
        click(window, findItem(screen, "detailPlayButton"));
        QQuickItem *error = findItem(screen, "detailQuickPlayError");
        QTRY_COMPARE_WITH_TIMEOUT(textOf(error),
                                  QStringLiteral("暂未在可用资源站找到可播放片源，可从左侧手动切换资源站查看"), 15000);
        QVERIFY(shown(error));
        QCOMPARE(state->currentRouteKind(), int(MacRouteKind::Detail));
        QVERIFY(view->playEnabled());
        const QString artifacts = QStringLiteral(QUORLIN_BINARY_DIR "/test-artifacts");
        QDir().mkpath(artifacts);
        QVERIFY(window->grabWindow().save(artifacts + "/detail-no-source.png"));
    }
};
QUORLIN_GUI_TEST_MAIN(TestDetailApp)
#include "tst_detail_app.moc"
