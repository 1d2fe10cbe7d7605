/*
 * Exercises ImageCacheManager without a user interface: decoded sizes, request headers, memory and
 * disk caching, failures, cancelling and teardown. A test sets up a route or fallback on the
 * server, makes a manager on a fresh disk folder, loads, and then compares the picture with the
 * request counts seen by the server and by the manager. Blocking loads go through loadNow, while
 * the cancelling tests use request() and its callback. A second manager on the same folder stands
 * for a restart of the program. The last test works on the memory cache alone.
 */
#include "ImageCacheManager.h"
#include "ImageFixtures.h"
#include "TestHttpServer.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QtTest>

#include <memory>

using quorlin::ImageFit;
using quorlin::test::Reply;
using quorlin::test::Request;
using quorlin::test::TestHttpServer;

// The image loader against a real HTTP server on 127.0.0.1.
class TestImageCache : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> server;
    // init() gives it a new value before a test function or data row runs, so nothing on disk
    // carries over between them.
    QString diskDir;
    // The 400 × 600 default picture, encoded once per test object. Expected sizes below are worked
    // out from these dimensions.
    QByteArray picture = imagefixtures::png();

    // Without an argument the manager opens diskDir, so two calls in one test see the same disk
    // cache. The tests that do this let the first manager go before they make the second.
    std::unique_ptr<ImageCacheManager> makeManager(const QString &dir = {})
    {
        auto m = std::make_unique<ImageCacheManager>(dir.isEmpty() ? diskDir : dir);
        m->setPosterImageHost(QStringLiteral("posters.test"));
        m->setPosterReferer(QStringLiteral("https://films.test/"));
        return m;
    }
    // Waits in a nested event loop until the load ends, so timers and network events keep running
    // meanwhile. A failed load comes back as a null image.
    static QImage loadNow(ImageCacheManager &m, const QString &url, QSize size = QSize(200, 300),
                          ImageFit fit = ImageFit::Fill)
    {
        return QCoro::waitFor(m.load(url, size, fit));
    }
    Reply pngReply(int status = 200) const
    {
        return Reply::text(picture, status, "image/png");
    }

private slots:
    // Qt Test calls this before a test function and again before a further data row, so request
    // counts start from zero.
    void init()
    {
        server = std::make_unique<TestHttpServer>();
        QVERIFY(server->isListening());
        diskDir = imagefixtures::freshDir(QStringLiteral("images"));
    }
    void cleanup() { server.reset(); }

    void loadsAndDecodesAtTheShownSize_data()
    {
        QTest::addColumn<QSize>("view");
        QTest::addColumn<int>("fit");
        QTest::addColumn<QSize>("decoded");
        // The picture is 400 × 600.
        QTest::newRow("fill, same aspect") << QSize(200, 300) << int(ImageFit::Fill) << QSize(200, 300);
        // Fill takes the larger of 300 / 400 and 100 / 600, which is 0.75, so the height becomes
        // 450 and overflows the view.
        QTest::newRow("fill, wide view covers") << QSize(300, 100) << int(ImageFit::Fill) << QSize(300, 450);
        // Fit takes the smaller scale, 100 / 600, so the width is 400 / 6 = 66.7, rounded to 67.
        QTest::newRow("fit, wide view fits") << QSize(300, 100) << int(ImageFit::Fit) << QSize(67, 100);
        QTest::newRow("never scaled up") << QSize(800, 1200) << int(ImageFit::Fill) << QSize(400, 600);
        QTest::newRow("no size: full resolution") << QSize() << int(ImageFit::Fill) << QSize(400, 600);
    }
    void loadsAndDecodesAtTheShownSize()
    {
        QFETCH(QSize, view);
        QFETCH(int, fit);
        QFETCH(QSize, decoded);
        server->route("GET", "/p.png", pngReply());
        auto m = makeManager();
        // The mode travels through the data table as an int and is turned back into the enum here.
        const QImage img = loadNow(*m, server->baseUrl("/p.png"), view, ImageFit(fit));
        QCOMPARE(img.size(), decoded);
    }

    void sessionHeaders_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("referer");
        QTest::newRow("host in the path") << "/img/posters.test/a.png" << true;
        QTest::newRow("host in the query") << "/img/a.png?from=posters.test" << true;
        // The match is on the text of the address and heeds case, so this row must go without a
        // Referer.
        QTest::newRow("host in other capitals") << "/img/POSTERS.TEST/a.png" << false;
        QTest::newRow("no host") << "/img/a.png" << false;
    }
    // The server is reached under a local address, so the poster host can appear only as text in
    // the path or query. That text decides whether the Referer is sent; the other headers must be
    // the same in the four rows.
    void sessionHeaders()
    {
        QFETCH(QString, path);
        QFETCH(bool, referer);
        server->setFallback([this](const Request &) { return pngReply(); });
        auto m = makeManager();
        QVERIFY(!loadNow(*m, server->baseUrl(path)).isNull());
        const auto log = server->requests();
        QCOMPARE(log.size(), 1);
        const Request &r = log.first();
        QCOMPARE(r.hasHeader("Referer"), referer);
        if (referer)
            QCOMPARE(r.header("Referer"), QByteArray("https://films.test/"));
        QCOMPARE(r.header("User-Agent"), QByteArray(ImageCacheManager::userAgent));
        QVERIFY(!r.hasHeader("Authorization"));
        QVERIFY(!r.hasHeader("Cookie"));
        // Nothing asks the caches on the way to revalidate, and nothing else is added: only
        // what the HTTP stack sends with every request besides the two of the loader.
        QVERIFY2(!r.hasHeader("Cache-Control"), r.header("Cache-Control").constData());
        QVERIFY2(!r.hasHeader("Pragma"), r.header("Pragma").constData());
        // A closed list, compared in lower case because HTTP header names ignore case. A header
        // newly added by the loader fails the test until it is listed here.
        const QList<QByteArray> allowed{"host", "connection", "accept-encoding", "accept-language",
                                        "user-agent", "referer"};
        for (const auto &[name, value] : r.headers)
            QVERIFY2(allowed.contains(name.toLower()), (name + ": " + value).constData());
    }

    void secondLoadWithinTheDiskCacheSendsNothing_data()
    {
        QTest::addColumn<QByteArray>("cacheControl");
        QTest::addColumn<bool>("validators");
        QTest::newRow("cacheable for an hour, with validators") << QByteArray("public, max-age=3600") << true;
        QTest::newRow("cacheable, no validators") << QByteArray("max-age=600") << false;
        // By HTTP rules this answer would have to be revalidated before reuse. The row pins down
        // that the loader serves it from disk regardless.
        QTest::newRow("stale at once") << QByteArray("max-age=0, must-revalidate") << true;
    }
    void secondLoadWithinTheDiskCacheSendsNothing()
    {
        QFETCH(QByteArray, cacheControl);
        QFETCH(bool, validators);
        Reply reply = pngReply().header("Cache-Control", cacheControl);
        if (validators)
            reply.header("ETag", "\"poster-1\"").header("Last-Modified", "Mon, 04 Jan 2027 00:00:00 GMT");
        server->route("GET", "/img/posters.test/1.png", reply);
        const QString url = server->baseUrl("/img/posters.test/1.png");
        auto m = makeManager();
        QVERIFY(!loadNow(*m, url).isNull());
        QCOMPARE(server->requestCount(), 1);
        // Copied out of the log, so it does not depend on the list that requests() returns.
        const Request first = server->requests().constFirst();
        QVERIFY(!first.hasHeader("Cache-Control"));
        QVERIFY(!first.hasHeader("Pragma"));
        QVERIFY(!first.hasHeader("If-None-Match"));
        QVERIFY(!first.hasHeader("If-Modified-Since"));

        // The memory cache forgets it: the disk cache answers, the network is not asked,
        // not even to revalidate.
        m->memoryCache().clear();
        // Proves that memory is empty, so the next load has to get its bytes from somewhere else.
        QVERIFY(m->cachedImage(url, QSize(200, 300), ImageFit::Fill).isNull());
        QCOMPARE(loadNow(*m, url).size(), QSize(200, 300));
        QCOMPARE(server->requestCount(), 1);
        // The manager keeps its own count, and a load answered from disk does not raise it.
        QCOMPARE(m->networkRequestCount(), 1);
    }

    void concurrentLoadsShareOneRequest()
    {
        // The delay keeps the first transfer open while the second load joins it.
        server->route("GET", "/slow.png", pngReply().delay(300));
        auto m = makeManager();
        const QString url = server->baseUrl("/slow.png");
        // A QCoro task starts running when it is called, so both loads are under way before the
        // first wait.
        auto a = m->load(url, QSize(200, 300), ImageFit::Fill);
        auto b = m->load(url, QSize(100, 150), ImageFit::Fill);
        const QImage ia = QCoro::waitFor(std::move(a));
        const QImage ib = QCoro::waitFor(std::move(b));
        QCOMPARE(ia.size(), QSize(200, 300));
        // The sizes are decoded separately from the same bytes; the second caller does not get the
        // larger picture of the first.
        QCOMPARE(ib.size(), QSize(100, 150));
        QCOMPARE(server->requests("GET", "/slow.png").size(), 1);
        QCOMPARE(m->networkRequestCount(), 1);
    }

    void secondShowComesFromMemory()
    {
        server->route("GET", "/p.png", pngReply());
        auto m = makeManager();
        const QString url = server->baseUrl("/p.png");
        QVERIFY(!loadNow(*m, url).isNull());
        QVERIFY(!m->cachedImage(url, QSize(200, 300), ImageFit::Fill).isNull());
        QVERIFY(!loadNow(*m, url).isNull());
        // The 200 × 300 decode is larger than the 100 × 150 asked for, so it can stand in. The
        // opposite case is in largerViewDecodesAgainFromDisk.
        QVERIFY(!loadNow(*m, url, QSize(100, 150)).isNull()); // smaller: the cached decode serves
        QCOMPARE(server->requestCount(), 1);
    }

    void afterARestartTheDiskServesWithoutARequest()
    {
        // The answer says it must not be reused; the disk cache serves it anyway.
        server->route("GET", "/p.png", pngReply().header("Cache-Control", "no-store, max-age=0")
                                          .header("Expires", "Thu, 01 Jan 1970 00:00:00 GMT"));
        const QString url = server->baseUrl("/p.png");
        {
            // The inner block ends the first manager before the second opens the same folder.
            auto m = makeManager();
            QVERIFY(!loadNow(*m, url).isNull());
        } // the loader goes away as at the end of a run; its disk writes are finished
        QCOMPARE(server->requestCount(), 1);
        auto fresh = makeManager();
        // Memory belongs to a manager, so the new one starts empty and the following load can only
        // be served from disk.
        QVERIFY(fresh->cachedImage(url, QSize(200, 300), ImageFit::Fill).isNull());
        const QImage again = loadNow(*fresh, url);
        QCOMPARE(again.size(), QSize(200, 300));
        QCOMPARE(server->requestCount(), 1);
        // Counts start at 0 for a new manager, and a disk hit leaves it there.
        QCOMPARE(fresh->networkRequestCount(), 0);
    }

    void largerViewDecodesAgainFromDisk()
    {
        server->route("GET", "/p.png", pngReply());
        auto m = makeManager();
        const QString url = server->baseUrl("/p.png");
        QCOMPARE(loadNow(*m, url, QSize(100, 150)).size(), QSize(100, 150));
        // A 100 × 150 decode is too small for a 300 × 450 view, so the lookup gives null instead
        // of a picture that would have to be stretched.
        QVERIFY(m->cachedImage(url, QSize(300, 450), ImageFit::Fill).isNull());
        QCOMPARE(loadNow(*m, url, QSize(300, 450)).size(), QSize(300, 450));
        // The disk holds the encoded picture, so a larger decode needs no second transfer.
        QCOMPARE(server->requestCount(), 1);
        QVERIFY(!m->cachedImage(url, QSize(300, 450), ImageFit::Fill).isNull());
    }

    void failuresAreNeitherCachedNorRemembered_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("type");
        // The body is a valid picture, so the status alone has to make this load fail.
        QTest::newRow("404 with a picture") << 404 << picture << QByteArray("image/png");
        QTest::newRow("500") << 500 << QByteArray("oops") << QByteArray("text/plain");
        QTest::newRow("200 with HTML") << 200 << QByteArray("<html><body>no</body></html>")
                                       << QByteArray("text/html");
        QTest::newRow("200 empty") << 200 << QByteArray() << QByteArray("image/png");
        // The transfer itself completes with status 200, but two thirds of the PNG are cut off, so
        // the failure has to come from decoding.
        QTest::newRow("200 truncated picture") << 200 << picture.left(picture.size() / 3)
                                               << QByteArray("image/png");
    }
    void failuresAreNeitherCachedNorRemembered()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, type);
        server->route("GET", "/bad", Reply::text(body, status, type));
        const QString url = server->baseUrl("/bad");
        {
            auto m = makeManager();
            QVERIFY(loadNow(*m, url).isNull());
            QCOMPARE(m->memoryCache().count(), 0);
            QVERIFY(loadNow(*m, url).isNull()); // tried again: a failure is not remembered
            // Two loads by one manager make two requests. The new manager below adds a third,
            // which shows that the folder held nothing for this address.
            QCOMPARE(server->requestCount(), 2);
        }
        auto fresh = makeManager();
        QVERIFY(loadNow(*fresh, url).isNull());
        QCOMPARE(server->requestCount(), 3); // nothing was kept on disk either
    }

    void brokenTransfersGiveNothing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("closed at once") << int(Reply::Mode::Close);
        QTest::newRow("closed mid-body") << int(Reply::Mode::CloseMidBody);
        QTest::newRow("never answers") << int(Reply::Mode::NeverAnswer);
    }
    void brokenTransfersGiveNothing()
    {
        QFETCH(int, mode);
        Reply r = pngReply();
        // Overrides how the reply is delivered; status and body stay those of a good picture, so
        // the broken transfer is what makes the load fail.
        r.mode = Reply::Mode(mode);
        server->route("GET", "/broken.png", r);
        auto m = makeManager();
        m->setTransferTimeout(400); // the idle time-out, shortened for the test
        QElapsedTimer t;
        t.start();
        QVERIFY(loadNow(*m, server->baseUrl("/broken.png")).isNull());
        // A generous ceiling over the 400 ms time-out, so a slow machine does not fail the test.
        QVERIFY(t.elapsed() < 10000);
        QCOMPARE(m->memoryCache().count(), 0);
    }

    void acceptsAnySuccessStatus_data()
    {
        QTest::addColumn<int>("status");
        // Two less common codes from the 200 range, so a check for exactly 200 would fail here.
        QTest::newRow("203") << 203;
        QTest::newRow("299") << 299;
    }
    void acceptsAnySuccessStatus()
    {
        QFETCH(int, status);
        server->route("GET", "/p.png", pngReply(status));
        auto m = makeManager();
        QVERIFY(!loadNow(*m, server->baseUrl("/p.png")).isNull());
    }

    void onlyHttpAndHttpsLoad_data()
    {
        QTest::addColumn<QString>("url");
        // A real picture is written to disk first, so the file rows name something that could be
        // decoded and fail because of the kind of address. The file is closed when this function
        // returns, before the rows run.
        const QString file = QStringLiteral(QUORLIN_TEST_TMP "/local-picture.png");
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write(imagefixtures::png());
        QTest::newRow("empty") << QString();
        QTest::newRow("not an address") << QStringLiteral("::not a url::");
        QTest::newRow("file") << (QStringLiteral("file://") + file);
        QTest::newRow("bare path") << file;
        QTest::newRow("qrc") << QStringLiteral("qrc:/Quorlin/resources/icons/film.svg");
        QTest::newRow("data") << (QStringLiteral("data:image/png;base64,")
                                  + QString::fromLatin1(imagefixtures::png(QSize(4, 4)).toBase64()));
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/a.png");
    }
    void onlyHttpAndHttpsLoad()
    {
        QFETCH(QString, url);
        auto m = makeManager();
        QVERIFY(loadNow(*m, url).isNull());
        // Zero requests shows that the address is turned down before any transfer starts, not
        // after one has failed.
        QCOMPARE(m->networkRequestCount(), 0);
        QCOMPARE(m->memoryCache().count(), 0);
    }

    void memoryStaysUnderItsCapsWhileManyPostersLoad()
    {
        server->setFallback([this](const Request &) { return pngReply(); });
        auto m = makeManager();
        auto &cache = m->memoryCache();
        // The limits the rest of the test relies on: 300 images or 180 MiB, whichever is reached
        // first.
        QCOMPARE(cache.maxCount(), 300);
        QCOMPARE(cache.maxBytes(), 180LL * 1024 * 1024);
        qint64 peakCost = 0;
        int peakCount = 0;
        // 1,000 distinct posters, each 400 × 600 decoded (960,000 bytes): far beyond the caps.
        for (int batch = 0; batch < 50; ++batch) {
            std::vector<QCoro::Task<QImage>> tasks;
            // A batch starts twenty loads together and then waits for them, so twenty decodes can
            // finish close to one another while the peaks are sampled.
            for (int i = 0; i < 20; ++i) {
                const int n = batch * 20 + i;
                tasks.push_back(m->load(server->baseUrl(QStringLiteral("/poster/%1.png").arg(n)),
                                        QSize(400, 600), ImageFit::Fill));
            }
            for (auto &t : tasks) {
                // A QCoro task can be moved but not copied, so it is handed over to waitFor.
                QVERIFY(!QCoro::waitFor(std::move(t)).isNull());
                peakCost = std::max(peakCost, cache.cost());
                peakCount = std::max(peakCount, cache.count());
            }
        }
        QCOMPARE(server->requestCount(), 1000);
        QVERIFY2(peakCost <= 180LL * 1024 * 1024, qPrintable(QString::number(peakCost)));
        QVERIFY(peakCount <= 300);
        // 180 MiB is 188,743,680 bytes, and divided by 960,000 that is 196.6. The cache therefore
        // ends at 196 pictures, and the byte limit takes hold before the limit of 300.
        QCOMPARE(cache.count(), int(std::min<qint64>(300, (180LL * 1024 * 1024) / (400 * 600 * 4))));
        // The most recent posters are the ones kept.
        QVERIFY(!m->cachedImage(server->baseUrl("/poster/999.png"), QSize(400, 600), ImageFit::Fill).isNull());
        QVERIFY(m->cachedImage(server->baseUrl("/poster/0.png"), QSize(400, 600), ImageFit::Fill).isNull());
    }

    void requestsForOneAddressShareOneTransferAndOneDecodePerSize()
    {
        // Thirty requests at three sizes wait on one held answer; a few are cancelled meanwhile.
        server->route("GET", "/one.png", pngReply().held("one"));
        auto m = makeManager();
        const QString url = server->baseUrl("/one.png");
        struct Ask
        {
            QSize view;
            ImageFit fit;
            QSize decoded;
        };
        // Asks cycle through these three by index, ten each. The last one is the fit case, where
        // 100 / 600 gives 67 × 100.
        const Ask asks[] = {{QSize(100, 150), ImageFit::Fill, QSize(100, 150)},
                            {QSize(200, 300), ImageFit::Fill, QSize(200, 300)},
                            {QSize(300, 100), ImageFit::Fit, QSize(67, 100)}};
        // Sized up front, because the callbacks write into got and calls by index and must find
        // the slot there.
        std::vector<QSize> got(30);
        std::vector<int> calls(30, 0);
        std::vector<quint64> ids;
        for (int i = 0; i < 30; ++i) {
            const Ask &a = asks[i % 3];
            // The index is captured by value, so a callback knows its own slot after the loop has
            // moved on; the two vectors are captured by reference and outlive the wait.
            ids.push_back(m->request(url, a.view, a.fit, [&got, &calls, i](QImage img) {
                got[i] = img.size();
                ++calls[i];
            }));
        }
        // The cancels have to come while the answer is held, with the transfer already at the
        // server.
        QVERIFY(server->waitForHeld("one"));
        // Picked so that no size loses its whole audience: 0 and 12 are of the first size, 4 of
        // the second, 8 and 29 of the third. That leaves 8, 9 and 8 waiting.
        for (int i : {0, 4, 8, 12, 29})
            m->cancel(ids[i]);
        server->release("one");
        QTRY_COMPARE_WITH_TIMEOUT(m->pendingRequestCount(), 0, 10000);
        // Allows a second or late callback to arrive before the calls are counted.
        QTest::qWait(100);
        for (int i = 0; i < 30; ++i) {
            // Has to name the same five indices as the cancel loop above.
            const bool cancelled = i == 0 || i == 4 || i == 8 || i == 12 || i == 29;
            QCOMPARE(calls[i], cancelled ? 0 : 1);
            if (!cancelled)
                QCOMPARE(got[i], asks[i % 3].decoded);
        }
        QCOMPARE(server->requests("GET", "/one.png").size(), 1);
        QCOMPARE(m->networkRequestCount(), 1);
    }

    void aTransferNobodyWaitsForEnds()
    {
        server->route("GET", "/wanted.png", pngReply().held("wanted"));
        auto m = makeManager();
        const QString url = server->baseUrl("/wanted.png");
        int calls = 0;
        const quint64 id = m->request(url, QSize(100, 150), ImageFit::Fill, [&calls](QImage) { ++calls; });
        QVERIFY(server->waitForHeld("wanted"));
        // Remembers which connection carried the request, so that its closing can be told from
        // that of another.
        const int connection = server->requests().last().connection;
        // This was the sole request for the address, so cancelling it must end the transfer as
        // well as drop the callback.
        m->cancel(id);
        QVERIFY(server->waitForClosed({connection}, 5000));
        // Released after the connection has closed, to see that a late answer calls nobody back.
        server->release("wanted");
        QTest::qWait(200);
        QCOMPARE(calls, 0);
        QCOMPARE(m->pendingRequestCount(), 0);
        // Asked again, the address loads anew.
        QVERIFY(!loadNow(*m, url).isNull());
        // Two, since the cancelled transfer had been started and counts as well.
        QCOMPARE(m->networkRequestCount(), 2);
    }

    void cancelledTransfersFreeTheirConnections()
    {
        // More never-answering transfers than the connections a host gets, all cancelled: the
        // next image must not wait for their idle time-out.
        server->route("GET", "/p.png", pngReply());
        // The fallback answers what has no route of its own, so the /stuck/ addresses hang while
        // /p.png is served.
        server->setFallback([](const Request &) { return Reply::neverAnswer(); });
        auto m = makeManager();
        std::vector<quint64> ids;
        // Twelve is double the six HTTP/1.1 connections Qt opens to a host: half of these take up
        // the connections and the rest wait in the queue.
        for (int i = 0; i < 12; ++i)
            ids.push_back(m->request(server->baseUrl(QStringLiteral("/stuck/%1.png").arg(i)), QSize(100, 150),
                                     ImageFit::Fill, [](QImage) { QFAIL("a cancelled request called back"); }));
        // Waits until six are at the server, so the connections are in use when the cancels come.
        QVERIFY(server->waitForRequests(6, 5000));
        for (quint64 id : ids)
            m->cancel(id);
        QImage img;
        bool done = false;
        QElapsedTimer t;
        t.start();
        m->request(server->baseUrl("/p.png"), QSize(100, 150), ImageFit::Fill, [&](QImage i) {
            img = i;
            done = true;
        });
        // Polls for longer than the 5 seconds allowed below, so a late picture is reported with
        // its time instead of as a plain time-out.
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(img.size(), QSize(100, 150));
    }

    void destroyedWithTransfersInFlight()
    {
        // Transfers that never answer, answer late, are held, or are still queued behind the
        // others: the loader goes away at once, and nothing calls back afterwards.
        server->setFallback([this](const Request &r) {
            // Three ways of being unfinished when the manager goes: no answer at all, an answer
            // after 1500 ms, and an answer held until it is released.
            if (r.path.startsWith("/never/"))
                return Reply::neverAnswer();
            if (r.path.startsWith("/late/"))
                return pngReply().delay(1500);
            return pngReply().held("later");
        });
        // Lives outside the inner block, because a stray callback after the manager is gone would
        // still write to it.
        int calls = 0;
        {
            auto m = makeManager();
            for (int i = 0; i < 100; ++i) {
                // Of the 100 requests 34 hang, 33 are late and 33 are held.
                const char *kind = i % 3 == 0 ? "never" : i % 3 == 1 ? "late" : "held";
                m->request(server->baseUrl(QStringLiteral("/%1/%2.png").arg(kind).arg(i)), QSize(100, 150),
                           ImageFit::Fill, [&calls](QImage) { ++calls; });
            }
            // Makes sure transfers are in flight, not just queued, before the manager is
            // destroyed.
            QVERIFY(server->waitForRequests(6, 5000));
            QElapsedTimer t;
            t.start();
            m.reset();
            // The destructor must give up its transfers instead of waiting for them: the hanging
            // ones would keep it until their time-out.
            QVERIFY2(t.elapsed() < 3000, qPrintable(QString::number(t.elapsed())));
        }
        server->release("later");
        // Longer than the 1500 ms delay, so late answers as well as the released ones have had
        // their chance to call back.
        QTest::qWait(2000);
        QCOMPARE(calls, 0);
        // The same disk cache opens again and serves.
        server->route("GET", "/p.png", pngReply());
        auto again = makeManager();
        QVERIFY(!loadNow(*again, server->baseUrl("/p.png")).isNull());
    }

    void memoryCacheEvictsLeastRecentlyUsed()
    {
        // The byte budget is far out of reach at first, so the limit of three entries decides what
        // goes.
        quorlin::ImageMemoryCache cache(3, 1 << 30);
        // The pixels are left unset, since only the size counts here: 10 × 10 at 4 bytes is 400.
        QImage img(10, 10, QImage::Format_RGB32);
        for (const char *k : {"a", "b", "c"})
            cache.insert(QString::fromLatin1(k), {img, img.size()});
        QVERIFY(cache.find(QStringLiteral("a"))); // a is now the most recent
        cache.insert(QStringLiteral("d"), {img, img.size()});
        QVERIFY(cache.find(QStringLiteral("a")));
        // The lookup of a moved it ahead of b, which left b as the oldest when d came in.
        QVERIFY(!cache.find(QStringLiteral("b")));
        QCOMPARE(cache.count(), 3);
        QCOMPARE(cache.cost(), 3 * img.sizeInBytes());
        // An image larger than the whole budget is not kept (and does not flush the rest).
        cache.setLimits(3, 1000);
        // Three pictures cost 1200 bytes, over the new budget of 1000, so lowering the limit drops
        // one at once and leaves 800.
        QCOMPARE(cache.count(), 2);
        // 100 × 100 at 4 bytes is 40,000, so evicting the others could not make it fit.
        QImage big(100, 100, QImage::Format_RGB32);
        cache.insert(QStringLiteral("big"), {big, big.size()});
        QVERIFY(!cache.find(QStringLiteral("big")));
        QCOMPARE(cache.count(), 2);
    }
};

QTEST_MAIN(TestImageCache)
#include "tst_image_cache.moc"
