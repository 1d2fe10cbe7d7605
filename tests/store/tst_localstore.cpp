// The settings store over its own INI file: address normalisation, the list rules, caps,
// favourites matching, search terms, session clearing and the file's protection.
#include "LocalStore.h"
#include "UrlRules.h"
#include "TestStore.h"
#include "TokenStore.h"

#include <QCoroTask>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace quorlin::test;

namespace {

// The id joins contentId, title and timestamp, so a test can tell from the ids alone which of
// several competing entries was kept; entry(2, "", 3) gets "2--3". The vodId is not part of it, so
// entries that differ only there share an id.
WatchHistoryItem entry(qint64 contentId, const QString &title, qint64 timestamp, const QString &vodId = {})
{
    WatchHistoryItem h;
    h.contentId = contentId;
    h.title = title;
    h.timestamp = timestamp;
    h.vodId = vodId;
    // One source for every entry, so where the source and vodId form the key, vodId alone decides.
    h.sourceKey = QStringLiteral("s");
    h.id = QStringLiteral("%1-%2-%3").arg(contentId).arg(title).arg(timestamp);
    return h;
}

FavoriteItem favorite(qint64 id, qint64 contentId, const QString &doubanId, const QString &title)
{
    FavoriteItem f;
    f.id = id;
    f.contentId = contentId;
    f.doubanId = doubanId;
    f.title = title;
    return f;
}

// A store over a file in a folder of its own, with the token kept in memory. Tests change the file
// through raw() and then call reopen(), so that a new store has to read what the file holds.
struct StoreFixture {
    QString dir;
    QString file;
    std::unique_ptr<LocalStore> store;
    explicit StoreFixture(const QString &name)
    {
        dir = freshTestDir(name);
        file = dir + "/Quorlin.conf";
        reopen();
    }
    void reopen()
    {
        // Assigning the new store directly would build it while the old one is still alive, with
        // both on the same file. The reset ends the old one first.
        store.reset();
        store = std::make_unique<LocalStore>(file, TokenStore::inMemory());
        // Qt's parent ownership ties the token store to this LocalStore, so each reopen() disposes
        // of both together.
        store->tokenStore()->setParent(store.get());
    }
    // Used as a temporary, the object is destroyed at the end of the statement, which flushes what
    // was set. QSettings objects on one file share their values within a process, so reading
    // through raw() does not prove that a value has reached the disk.
    QSettings raw() const { return QSettings(file, QSettings::IniFormat); }
};

} // namespace

// Each slot that needs a store builds its own fixture under its own folder name, so no state
// passes between tests and they can run in any order. A slot with a _data partner runs once per
// row of that table.
class LocalStoreTest : public QObject {
    Q_OBJECT

private slots:
    void normalize_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        const QString def = quorlin::url::defaultServerURL();
        QTest::newRow("blank") << "  \n " << def;
        QTest::newRow("empty") << "" << def;
        QTest::newRow("host port path") << "  media.example:8080/tv///  " << "https://media.example:8080/tv";
        QTest::newRow("http kept") << "http://a.example//" << "http://a.example";
        QTest::newRow("http alone") << "http://" << "http:";
        // The scheme is matched by case, so this one counts as a host and gets a second scheme in
        // front. setServerURL() refuses the same input.
        QTest::newRow("capital scheme") << "HTTPS://a.example" << "https://HTTPS://a.example";
        QTest::newRow("ideographic space") << QString::fromUtf8("\u3000a.example\u3000") << "https://a.example";
    }

    void normalize()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(quorlin::url::normalizeServerURL(input), expected);
    }


    // An address that cannot work is not stored: what was stored stays, and no change is told.
    void refusedAddressIsNotStored_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("ftp") << "ftp://x";
        QTest::newRow("http alone") << "http://";
        QTest::newRow("capital scheme") << "HTTPS://a.example";
        QTest::newRow("blank in host") << "exa mple.com";
    }
    void refusedAddressIsNotStored()
    {
        QFETCH(QString, typed);
        StoreFixture f("store_refused_address");
        // The address differs from the default, so falling back to the default after a refusal
        // would be noticed. It is set before the spies exist, so its own change signal is not
        // counted.
        QVERIFY(f.store->setServerURL("http://kept.example"));
        QSignalSpy changes(f.store.get(), &LocalStore::serverURLChanged);
        QSignalSpy failures(f.store.get(), &LocalStore::writeFailed);
        QVERIFY(!f.store->setServerURL(typed));
        QCOMPARE(f.store->serverURL(), QStringLiteral("http://kept.example"));
        QCOMPARE(f.raw().value(LocalStore::serverUrlKey).toString(), QStringLiteral("http://kept.example"));
        QCOMPARE(changes.count(), 0);
        QCOMPARE(failures.count(), 0); // a refusal is no failed write
    }
    void serverAddress()
    {
        StoreFixture f("store_address");
        const QString def = quorlin::url::defaultServerURL();
        QVERIFY(def.startsWith("https://") && !def.endsWith('/'));
        QCOMPARE(f.store->serverURL(), def);
        // Blank input is not refused like a malformed address: it selects the default, which is
        // written out to the file.
        f.store->setServerURL("  ");
        QCOMPARE(f.raw().value(LocalStore::serverUrlKey).toString(), def);
        f.store->setServerURL("example.org/");
        QCOMPARE(f.store->serverURL(), QString("https://example.org"));
        // A value written by hand is corrected on read; a blank one reads as the default.
        f.raw().setValue(LocalStore::serverUrlKey, " example.net// ");
        f.reopen();
        QCOMPARE(f.store->serverURL(), QString("https://example.net"));
        f.raw().setValue(LocalStore::serverUrlKey, "   ");
        f.reopen();
        QCOMPARE(f.store->serverURL(), def);
    }

    void historyDedupe_data()
    {
        // Entries are the same when their non-zero contentId agrees. With contentId 0 the trimmed
        // title decides, ignoring case, and with a blank title the source and vodId do. Of each
        // group the newest entry stays, and the result is sorted newest first.
        QTest::addColumn<QList<WatchHistoryItem>>("input");
        QTest::addColumn<QStringList>("expectedIds");
        const auto a = entry(7, "A", 100), b = entry(7, "B", 200);
        QTest::newRow("greater timestamp wins") << QList{a, b} << QStringList{b.id};
        QTest::newRow("either order") << QList{b, a} << QStringList{b.id};
        // Same contentId and same timestamp as a: only a strictly greater timestamp replaces an
        // entry, so a stays.
        const auto c = entry(7, "C", 100);
        QTest::newRow("equal keeps first") << QList{a, c} << QStringList{a.id};
        const auto t1 = entry(0, "  Foo ", 5), t2 = entry(0, "foo", 9);
        QTest::newRow("title key") << QList{t1, t2} << QStringList{t2.id};
        // The titles "" and " " are both blank, so vodId decides: v2 (time 2) beats v1 (time 1)
        // under "9", while v3 has "8" to itself. With time 3 it comes first.
        const auto v1 = entry(0, "", 1, "9"), v2 = entry(0, " ", 2, "9"), v3 = entry(0, "", 3, "8");
        QTest::newRow("source and vod key") << QList{v1, v2, v3} << QStringList{v3.id, v2.id};
        QTest::newRow("sorted newest first") << QList{entry(1, "", 1), entry(2, "", 3), entry(3, "", 2)}
                                             << QStringList{"2--3", "3--2", "1--1"};
    }

    void historyDedupe()
    {
        QFETCH(QList<WatchHistoryItem>, input);
        QFETCH(QStringList, expectedIds);
        QStringList ids;
        for (const auto &h : LocalStore::dedupeHistory(input))
            ids << h.id;
        QCOMPARE(ids, expectedIds);
    }

    void historyCapsAndUpsert()
    {
        StoreFixture f("store_history");
        QList<WatchHistoryItem> many;
        // The list goes in oldest first with one entry too many. Sorting has to come before the
        // cap of 80: then contentId 81 leads, 2 is last and only 1, the oldest, is dropped.
        // Cutting first would lose the newest.
        for (int i = 1; i <= 81; ++i)
            many << entry(i, {}, 1000 + i);
        f.store->setWatchHistory(many);
        QList<WatchHistoryItem> stored = f.store->watchHistory();
        QCOMPARE(stored.size(), 80);
        QCOMPARE(stored.first().contentId, qint64(81));
        QCOMPARE(stored.last().contentId, qint64(2));

        // An older entry of the same title still replaces the stored one.
        f.store->setWatchHistory({entry(5, "x", 500), entry(6, "y", 600)});
        // dedupeHistory() would keep the entry with time 500 over this one with 100. An upsert
        // takes the entry it is given, whatever its time, and it still sorts behind contentId 6 at
        // 600.
        WatchHistoryItem older = entry(5, "x", 100);
        older.progress = 42;
        f.store->upsertHistory(older);
        stored = f.store->watchHistory();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[1].progress, 42.0);

        // A real that is not finite cannot be written: the stored list stays.
        WatchHistoryItem bad = entry(9, "bad", 900);
        // contentId 9 is not in the list yet, so accepting this entry would make the size three.
        bad.duration = std::numeric_limits<double>::infinity();
        f.store->upsertHistory(bad);
        QCOMPARE(f.store->watchHistory().size(), 2);

        f.store->setWatchHistory({entry(1, "Foo", 1), entry(2, "foo bar", 2), entry(3, "", 3)});
        // With contentId and serverId both 0, only the title is left to match. It is compared
        // whole and without regard to case, so "FOO" removes "Foo" but neither "foo bar" nor the
        // entry with no title. Left are contentId 3, then 2.
        WatchHistoryItem byTitle = entry(0, "FOO", 0);
        byTitle.serverId = 0;
        f.store->removeHistory(byTitle);
        stored = f.store->watchHistory();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[1].contentId, qint64(2));
    }

    void storedGarbage()
    {
        StoreFixture f("store_garbage");
        {
            // The block destroys this object, and so flushes it, before the store is reopened.
            // Each value is wrong in its own way: no JSON at all, numbers in place of objects, an
            // array in place of an object, and a list with one element of the wrong type.
            QSettings raw = f.raw();
            raw.setValue(LocalStore::watchHistoryKey, "not json");
            raw.setValue(LocalStore::favoritesKey, "[1,2]");
            raw.setValue(LocalStore::memberKey, "[]");
            raw.setValue(LocalStore::searchHistoryKey, "[\"a\",3]");
        }
        f.reopen();
        QVERIFY(f.store->watchHistory().isEmpty());
        QVERIFY(f.store->favorites().isEmpty());
        QVERIFY(!f.store->member());
        // One bad element discards the whole list; the valid "a" is not rescued.
        QVERIFY(f.store->searchHistory().isEmpty());
        // Unknown keys and missing fields still read.
        f.raw().setValue(LocalStore::favoritesKey, R"([{"title":"t","extra":1}])");
        f.reopen();
        // value(0) gives a default item when the list is empty, so a failed read shows up as a
        // mismatch and not as an access out of range.
        QCOMPARE(f.store->favorites().value(0).title, QString("t"));
    }

    void favourites()
    {
        StoreFixture f("store_favourites");
        const FavoriteItem one = favorite(1, 1, "d1", "One");
        f.store->setFavorites({one, one});
        QCOMPARE(f.store->favorites().size(), 2); // no de-duplication
        QList<FavoriteItem> many;
        // The ids run from 1 to 201. Favourites keep the order given and the cap of 200 cuts at
        // the end, so id 201 is the one dropped.
        for (int i = 0; i < 201; ++i)
            many << favorite(i + 1, i + 1, {}, QString::number(i));
        f.store->setFavorites(many);
        QCOMPARE(f.store->favorites().size(), 200);
        QCOMPARE(f.store->favorites().last().id, qint64(200));

        // A can be matched by contentId or title, B by doubanId or title, and the third by title
        // alone. Matching on any one key is enough.
        f.store->setFavorites({favorite(1, 10, "", "A"), favorite(2, 0, "db", "B"), favorite(3, 0, "", "Ccc")});
        QVERIFY(f.store->isLocalFavorited(10, "", ""));
        QVERIFY(f.store->isLocalFavorited(0, "db", ""));
        QVERIFY(f.store->isLocalFavorited(0, "", "cCC"));
        // Blank keys never match one another, although B has contentId 0 and A has an empty
        // doubanId.
        QVERIFY(!f.store->isLocalFavorited(0, "", ""));
        QVERIFY(!f.store->isLocalFavorited(1, "", "")); // the favourite's own id is not compared
        f.store->removeFavorite(favorite(0, 0, "", "b"));
        QCOMPARE(f.store->favorites().size(), 2);
        // A favourite with nothing to match it by is still found as itself.
        FavoriteItem bare = favorite(0, 0, "", "");
        bare.cover = QStringLiteral("c.jpg");
        f.store->setFavorites({favorite(1, 10, "", "A"), bare});
        f.store->removeFavorite(bare);
        QCOMPARE(f.store->favorites().size(), 1);
        QCOMPARE(f.store->favorites().value(0).title, QString("A"));
    }

    void toggleFavourite()
    {
        StoreFixture f("store_toggle");
        FilmCard film;
        film.title = QStringLiteral("Foo");
        film.doubanId = QStringLiteral("d9");
        film.backdrop = QStringLiteral("b.jpg");
        QVERIFY(f.store->toggleLocalFavorite(film));
        const FavoriteItem made = f.store->favorites().value(0);
        // The film has no id of its own, so the favourite gets one from a digest, while contentId
        // stays 0. Comparing with a fixed number would catch a hash that is seeded anew for each
        // process, as Qt's qHash can be.
        QCOMPARE(made.id, qint64(2071311921841431698)); // same digest in every run
        QCOMPARE(made.contentId, qint64(0));
        // The poster is preferred for the cover and the backdrop is the fallback. This film has
        // only a backdrop; the catalogue film below has both and gets p.jpg.
        QCOMPARE(made.cover, QString("b.jpg"));
        QVERIFY(made.createdAt > 1600000000);
        QCOMPARE(LocalStore::titleDigest(QStringLiteral("流浪地球")), qint64(7542425455612301086));

        // Several matching favourites are all removed by the second toggle.
        f.store->setFavorites({made, favorite(5, 0, "", "FOO"), favorite(6, 0, "d9", "other"), favorite(7, 8, "", "keep")});
        // toggleLocalFavorite() returns whether the film is a favourite afterwards. "FOO" matches
        // by title and "other" by doubanId, so both go along with the first one; "keep" shares
        // neither.
        QVERIFY(!f.store->toggleLocalFavorite(film));
        QCOMPARE(f.store->favorites().size(), 1);
        QCOMPARE(f.store->favorites().value(0).title, QString("keep"));

        FilmCard catalogue;
        catalogue.id = 77;
        catalogue.title = QStringLiteral("Cat");
        catalogue.poster = QStringLiteral("p.jpg");
        catalogue.backdrop = QStringLiteral("b.jpg");
        QVERIFY(f.store->toggleLocalFavorite(catalogue));
        // "keep" is still in the list, so finding the new favourite at index 0 shows that
        // additions go to the front.
        QCOMPARE(f.store->favorites().value(0).id, qint64(77));
        QCOMPARE(f.store->favorites().value(0).cover, QString("p.jpg"));
    }

    void searchTerms()
    {
        StoreFixture f("store_search");
        f.store->setSearchHistory({"abc", "x"});
        // The term is trimmed and matches "abc" regardless of case. The old spelling is removed
        // and the new one goes to the front, so there is still one entry for it.
        f.store->addSearchHistory("  Abc ");
        QCOMPARE(f.store->searchHistory(), QStringList({"Abc", "x"}));
        f.store->addSearchHistory(" \t ");
        QCOMPARE(f.store->searchHistory(), QStringList({"Abc", "x"}));
        // With "Abc" and "x" this makes 18 terms. The cap of 16 drops the two oldest, leaving t15
        // down to t0.
        for (int i = 0; i < 16; ++i)
            f.store->addSearchHistory(QString("t%1").arg(i));
        QCOMPARE(f.store->searchHistory().size(), 16);
        QCOMPARE(f.store->searchHistory().first(), QString("t15"));
        QVERIFY(!f.store->searchHistory().contains("x"));
        // One term survives a new store over the same file.
        f.store->setSearchHistory({"唯一"});
        f.reopen();
        QCOMPARE(f.store->searchHistory(), QStringList({"唯一"}));
        // Clearing has to be stored too: if an empty list were simply not written, the old term
        // would come back with the next store.
        f.store->setSearchHistory({});
        f.reopen();
        QCOMPARE(f.store->searchHistory(), QStringList());
    }

    void memberAndSession()
    {
        StoreFixture f("store_session");
        // The token is loaded asynchronously. Waiting here keeps that load from finishing after
        // setAuthToken() and getting mixed up with the new token.
        QCoro::waitFor(f.store->tokenReady());
        MemberProfile m;
        m.id = 3;
        m.email = QStringLiteral("a@b.c");
        m.isVip = true;
        f.store->setMember(m);
        f.store->setAuthToken("tok");
        f.store->setServerURL("example.org");
        f.store->setWatchHistory({entry(1, "a", 1)});
        f.store->setFavorites({favorite(1, 1, "", "a")});
        f.store->setSearchHistory({"q"});
        f.reopen();
        QCOMPARE(f.store->member().value().email, QString("a@b.c"));
        QVERIFY(f.store->member()->isVip);
        // Ends the session only: the member and the token go, while the address, history,
        // favourites and search terms belong to the machine and stay.
        f.store->clearSession();
        QVERIFY(!f.store->member());
        QCOMPARE(f.store->authToken(), QString());
        QVERIFY(!f.raw().contains(LocalStore::memberKey));
        QCOMPARE(f.store->serverURL(), QString("https://example.org"));
        QCOMPARE(f.store->watchHistory().size(), 1);
        QCOMPARE(f.store->favorites().size(), 1);
        QCOMPARE(f.store->searchHistory(), QStringList({"q"}));
        f.store->setMember(m);
        // Storing no member removes the key itself and does not leave an empty value behind.
        f.store->setMember(std::nullopt);
        QVERIFY(!f.raw().contains(LocalStore::memberKey));
    }

    void legacyTokenWithoutSecretStore()
    {
        // A token under the old key is used; it is not emptied while no secret store confirmed it.
        StoreFixture f("store_legacy_memory");
        f.raw().setValue(LocalStore::legacyTokenKey, "old-token");
        f.reopen();
        QCoro::waitFor(f.store->tokenReady());
        QCOMPARE(f.store->authToken(), QString("old-token"));
        // Nothing signals that a removal did not happen, so the event loop runs for a while to
        // give a late one the chance to show.
        QTest::qWait(50);
        QCOMPARE(f.raw().value(LocalStore::legacyTokenKey).toString(), QString("old-token"));
        // Logging out has to remove the old key as well, since a store opened later would take its
        // token from there, as this one did.
        f.store->clearSession();
        QVERIFY(!f.raw().contains(LocalStore::legacyTokenKey));
        QCOMPARE(f.store->authToken(), QString());
    }

    void sessionFollowsTheToken()
    {
        StoreFixture f("store_session_rule");
        MemberProfile m;
        m.email = QStringLiteral("a@b.c");
        f.store->setMember(m);
        // sessionMember() needs a stored member and a loaded, non-empty token, whereas member()
        // reports the record alone.
        QVERIFY(!f.store->sessionMember()); // the token is not known yet
        QCoro::waitFor(f.store->tokenReady());
        QVERIFY(!f.store->sessionMember()); // no token: no session, the record stays
        QVERIFY(f.store->member());
        // Attached only after loading has finished, so the count comes from setAuthToken(). The
        // test asks for at least one signal and leaves the exact number open.
        QSignalSpy changed(f.store.get(), &LocalStore::authTokenChanged);
        f.store->setAuthToken("tok");
        QVERIFY(changed.count() >= 1);
        QCOMPARE(f.store->sessionMember().value().email, QString("a@b.c"));
        // The in-memory token store stands for a secret store that refused the write.
        QVERIFY(f.store->sessionForThisRunOnly());
        f.store->clearSession();
        QVERIFY(!f.store->sessionMember());
        QVERIFY(!f.store->sessionForThisRunOnly());
    }

    void fileIsPrivate()
    {
        StoreFixture f("store_private");
        f.store->setServerURL("a.example");
        const QFile::Permissions p = QFile::permissions(f.file);
        // Masking with the four group and other bits must leave nothing. The execute bits are not
        // looked at.
        QCOMPARE(p & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
        QVERIFY(p & QFile::ReadOwner);
        QVERIFY(p & QFile::WriteOwner);
        // Every write reaches the file at once.
        QFile file(f.file);
        // A plain QFile sees the bytes on disk, past any values that QSettings shares in memory.
        // The store is still open, so nothing can have been written merely by closing it.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("https://a.example"));
        // The token is never written to the settings file.
        QCoro::waitFor(f.store->tokenReady());
        f.store->setAuthToken("never-on-disk");
        // An open QFile cannot be opened again, and since QSettings normally saves by replacing
        // the file, the old handle could go on showing the previous contents.
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("never-on-disk"));
    }
};

// Creates a QCoreApplication, whose event loop the token loading and qWait() depend on, without
// needing a display.
QTEST_GUILESS_MAIN(LocalStoreTest)
#include "tst_localstore.moc"
