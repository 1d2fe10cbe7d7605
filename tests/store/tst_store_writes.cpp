// Writes of the settings store that do not reach the file: on a full disk, in a folder that
// became a plain file, and behind a damaged file whose read error would hide the write's. The
// store says so once, with the reason, and goes on reporting what the file holds; a later
// write, once the fault is gone, carries nothing of the failed one.
#include "LocalStore.h"
#include "SettingsFaults.h"
#include "TestStore.h"
#include "TokenStore.h"

#include <QCoroTask>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using namespace quorlin::test;

namespace {

using Operation = std::function<void(LocalStore &)>;

// FullDisk has to be reported as DiskFull, the other two as NotWritable. The value goes through
// the test table as an int and is cast back in the test.
enum class Fault { FullDisk, FolderGone, DamagedFileFolderGone };

// report() shows only the title of an entry, so tests need distinct titles to tell entries apart.
WatchHistoryItem entry(qint64 contentId, const QString &title, qint64 timestamp)
{
    WatchHistoryItem h;
    h.contentId = contentId;
    h.title = title;
    h.timestamp = timestamp;
    h.sourceKey = QStringLiteral("s");
    return h;
}

// The id doubles as contentId, so a FilmCard with id 12 matches the favourite made with 12.
FavoriteItem favorite(qint64 id, const QString &title)
{
    FavoriteItem f;
    f.id = id;
    f.contentId = id;
    f.title = title;
    return f;
}

// Returns only once the token is loaded, so callers can set a token or end a session without
// racing the load.
std::unique_ptr<LocalStore> openStore(const QString &file)
{
    auto store = std::make_unique<LocalStore>(file, TokenStore::inMemory());
    store->tokenStore()->setParent(store.get());
    QCoro::waitFor(store->tokenReady());
    return store;
}

// Everything a store reports, as text.
QStringList report(const LocalStore &store)
{
    // The order is fixed: server, member, history, favourites, search terms. The search line is
    // there even with no terms and is always last, which the tests rely on when they take
    // constLast() or insert in front of it.
    QStringList out{QStringLiteral("server ") + store.serverURL()};
    const std::optional<MemberProfile> member = store.member();
    out << QStringLiteral("member ") + (member ? member->email : QStringLiteral("none"));
    for (const WatchHistoryItem &h : store.watchHistory())
        out << QStringLiteral("history ") + h.title;
    for (const FavoriteItem &f : store.favorites())
        out << QStringLiteral("favorite ") + f.title;
    out << QStringLiteral("search ") + store.searchHistory().join(QLatin1Char(','));
    return out;
}

// What the file itself holds: a copy read by a store of its own, which shares nothing (no
// cached settings) with the store under test.
QStringList reportOnDisk(const QString &file, const QString &scratch)
{
    const QString copy = scratch + QStringLiteral("/disk-copy.conf");
    // QFile::copy() does not overwrite, so a copy left by an earlier call would make this one
    // fail.
    QFile::remove(copy);
    // A missing file gives a single line, which can never equal the seven lines of a seeded store,
    // so the comparison fails with a readable reason.
    if (!QFile::copy(file, copy))
        return {QStringLiteral("no file at ") + file};
    return report(*openStore(copy));
}

// Gives each kind of stored value something to lose. Failures are not checked here; they show up
// when the caller compares reports. The token is not part of a report.
void seed(LocalStore &store)
{
    store.setServerURL(QStringLiteral("http://seed.example"));
    MemberProfile m;
    m.email = QStringLiteral("seed@example.org");
    store.setMember(m);
    QCoro::waitFor(store.tokenReady());
    store.setAuthToken(QStringLiteral("tok"));
    store.setWatchHistory({entry(1, QStringLiteral("Old One"), 100), entry(2, QStringLiteral("Old Two"), 200)});
    store.setFavorites({favorite(11, QStringLiteral("Fav A")), favorite(12, QStringLiteral("Fav B"))});
    store.setSearchHistory({QStringLiteral("alpha"), QStringLiteral("beta")});
}

} // namespace

// Each test seeds a file, opens a store on it, brings the fault about and then compares two views:
// what the store reports, and what a copy of the file holds. Both have to agree with the state
// before the fault, since a store could report the old values while the file has changed, or the
// reverse.
class TestStoreWrites : public QObject
{
    Q_OBJECT

private slots:
    void failedWriteIsTakenBack_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<LocalStore::WriteFailure>("reason");
        QTest::addColumn<Operation>("operation");
        // Each operation checks its own return value, where it has one, against the state after
        // the failure. Toggling therefore gives false for a film that could not be added and true
        // for one that could not be removed.
        const QList<std::pair<const char *, Operation>> operations{
            {"server address", [](LocalStore &s) { QVERIFY(!s.setServerURL(QStringLiteral("http://new.example"))); }},
            {"member",
             [](LocalStore &s) {
                 MemberProfile m;
                 m.email = QStringLiteral("new@example.org");
                 QVERIFY(!s.setMember(m));
             }},
            {"remove a favourite", [](LocalStore &s) { s.removeFavorite(favorite(11, QStringLiteral("Fav A"))); }},
            {"add a favourite",
             [](LocalStore &s) {
                 FilmCard film;
                 film.id = 13;
                 film.title = QStringLiteral("Fav C");
                 QVERIFY(!s.toggleLocalFavorite(film)); // still not a favourite
             }},
            {"remove a favourite by toggling",
             [](LocalStore &s) {
                 FilmCard film;
                 film.id = 12;
                 film.title = QStringLiteral("Fav B");
                 QVERIFY(s.toggleLocalFavorite(film)); // still a favourite
             }},
            {"playback progress", [](LocalStore &s) { s.upsertHistory(entry(3, QStringLiteral("New Three"), 300)); }},
            {"remove history", [](LocalStore &s) { s.removeHistory(entry(1, QStringLiteral("Old One"), 100)); }},
            {"search term", [](LocalStore &s) { s.addSearchHistory(QStringLiteral("gamma")); }},
            {"clear search terms", [](LocalStore &s) { QVERIFY(!s.setSearchHistory({})); }},
            {"logout keeps the stored member", [](LocalStore &s) { s.clearSession(); }},
        };
        const QList<std::tuple<const char *, Fault, LocalStore::WriteFailure>> faults{
            {"full disk", Fault::FullDisk, LocalStore::WriteFailure::DiskFull},
            {"folder replaced by a file", Fault::FolderGone, LocalStore::WriteFailure::NotWritable},
            {"damaged file, folder replaced", Fault::DamagedFileFolderGone, LocalStore::WriteFailure::NotWritable},
        };
        // Every operation runs under every fault: 3 times 10 gives 30 rows.
        for (const auto &[faultName, fault, reason] : faults) {
            for (const auto &[operationName, operation] : operations)
                QTest::addRow("%s: %s", faultName, operationName) << int(fault) << reason << operation;
        }
    }
    void failedWriteIsTakenBack()
    {
        QFETCH(int, fault);
        QFETCH(LocalStore::WriteFailure, reason);
        QFETCH(Operation, operation);
        // The row's name is part of the folder name, so no row finds files of another.
        const QString scratch = freshTestDir(QStringLiteral("store_writes_") + QTest::currentDataTag());
        const QString folder = scratch + QStringLiteral("/settings");
        // Declared before the store, so that on every way out of the function the store is
        // destroyed first, while the disk object still exists.
        std::unique_ptr<FullDisk> disk;
        if (Fault(fault) == Fault::FullDisk) {
            disk = std::make_unique<FullDisk>(folder);
            if (!disk->mounted())
                QSKIP("mounting a small file system needs root with the right to mount");
        }
        const QString file = folder + QStringLiteral("/Quorlin.conf");
        // The temporary store is gone at the end of this statement, so it cannot write over the
        // damage appended below.
        seed(*openStore(file));
        if (Fault(fault) == Fault::DamagedFileFolderGone) {
            // A line QSettings cannot read: it reports a format error from the first read on.
            QFile damaged(file);
            QVERIFY(damaged.open(QIODevice::Append));
            damaged.write("[broken\n");
        }
        const QStringList before = reportOnDisk(file, scratch);
        // Server, member, two history entries, two favourites and the search line make seven. This
        // also proves that seeding worked and that the damaged line hides none of the values
        // before it.
        QCOMPARE(before.size(), 7);

        std::unique_ptr<LocalStore> store = openStore(file);
        // Tokens live in memory here, so the one from seed() went with its store. Setting it again
        // gives the logout row a session to end.
        store->setAuthToken(QStringLiteral("tok"));
        QCOMPARE(report(*store), before);
        // Creating this changes nothing until apply() is called, so the full disk rows can hold
        // one too.
        FolderReplacedByFile gone(folder);
        if (disk)
            QVERIFY(disk->fill());
        else
            QVERIFY(gone.apply());

        // The spies come after all the setup, so they count only what the operation causes.
        QSignalSpy failures(store.get(), &LocalStore::writeFailed);
        QSignalSpy server(store.get(), &LocalStore::serverURLChanged);
        QSignalSpy history(store.get(), &LocalStore::watchHistoryChanged);
        QSignalSpy favorites(store.get(), &LocalStore::favoritesChanged);
        QSignalSpy terms(store.get(), &LocalStore::searchHistoryChanged);
        operation(*store);
        // A QVERIFY that fails inside the operation returns from the lambda only; without this
        // check the test would carry on.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(failures.count(), 1);
        QCOMPARE(failures.at(0).at(0).value<LocalStore::WriteFailure>(), reason);
        // Counts cannot be negative, so a sum of 0 means that none of the four signals was sent.
        QCOMPARE(server.count() + history.count() + favorites.count() + terms.count(), 0);
        QCOMPARE(report(*store), before);
        // While the folder is replaced, the real file is reached through gone.path(). The copy
        // goes to scratch, outside the faulty folder, so it can be written while the fault lasts.
        QCOMPARE(reportOnDisk(disk ? file : gone.path(QStringLiteral("Quorlin.conf")), scratch), before);

        // The fault goes: the next write lands alone, nothing of the failed one with it.
        if (disk)
            disk->free();
        gone.repair();
        // Most rows failed on another value than the favourites. A change still pending in
        // QSettings would be flushed along with this write and show up in the reports.
        QVERIFY(store->setFavorites({favorite(21, QStringLiteral("Only"))}));
        QCOMPARE(failures.count(), 1);
        QStringList after = before;
        // The two seeded favourites make way for one, so seven lines become six.
        after.removeIf([](const QString &line) { return line.startsWith(QLatin1String("favorite ")); });
        after.insert(after.size() - 1, QStringLiteral("favorite Only")); // before the search terms
        QCOMPARE(report(*store), after);
        QCOMPARE(reportOnDisk(file, scratch), after);
        // Closing the store could still flush something held back, so the file is read once more
        // afterwards.
        store.reset();
        QCOMPARE(report(*openStore(file)), after);
    }

    // A damaged line in the file is no failure of the write that replaces the file.
    void damagedFileIsRewrittenWithoutAlarm()
    {
        const QString scratch = freshTestDir(QStringLiteral("store_writes_damaged"));
        const QString file = scratch + QStringLiteral("/Quorlin.conf");
        seed(*openStore(file));
        {
            QFile damaged(file);
            QVERIFY(damaged.open(QIODevice::Append));
            damaged.write("[broken\n");
        }
        // Opened after the damage, so the read error is already present when the first write is
        // judged.
        std::unique_ptr<LocalStore> store = openStore(file);
        QSignalSpy failures(store.get(), &LocalStore::writeFailed);
        store->addSearchHistory(QStringLiteral("gamma"));
        QCOMPARE(failures.count(), 0);
        QCOMPARE(store->searchHistory(), QStringList({"gamma", "alpha", "beta"}));
        QCOMPARE(reportOnDisk(file, scratch).constLast(), QStringLiteral("search gamma,alpha,beta"));
        // A second write checks that the old read error does not come up later either.
        store->addSearchHistory(QStringLiteral("delta"));
        QCOMPARE(failures.count(), 0);
        QCOMPARE(reportOnDisk(file, scratch).constLast(), QStringLiteral("search delta,gamma,alpha,beta"));
    }

    // Every write while the fault lasts fails on its own; none of them lands later.
    void writesDuringAFaultEachFail()
    {
        const QString scratch = freshTestDir(QStringLiteral("store_writes_repeat"));
        const QString folder = scratch + QStringLiteral("/settings");
        const QString file = folder + QStringLiteral("/Quorlin.conf");
        seed(*openStore(file));
        std::unique_ptr<LocalStore> store = openStore(file);
        const QStringList before = report(*store);
        QSignalSpy failures(store.get(), &LocalStore::writeFailed);
        {
            // No repair() is called here: leaving the block puts the folder back, and the final
            // check finds the file at its usual path again.
            FolderReplacedByFile gone(folder);
            QVERIFY(gone.apply());
            store->addSearchHistory(QStringLiteral("one"));
            store->addSearchHistory(QStringLiteral("two"));
            store->upsertHistory(entry(5, QStringLiteral("Five"), 500));
            // Three operations, three signals: the first failure does not silence those after it.
            QCOMPARE(failures.count(), 3);
            QCOMPARE(report(*store), before);
        }
        store.reset(); // leaving flushes whatever QSettings still holds
        QCOMPARE(reportOnDisk(file, scratch), before);
    }

    void failureTexts()
    {
        // The exact wording is pinned. Both texts say that saving on this machine failed, then
        // why: the disk is full, or the settings file cannot be written.
        QCOMPARE(LocalStore::writeFailureText(LocalStore::WriteFailure::DiskFull),
                 QStringLiteral("无法保存到本机：磁盘已满"));
        QCOMPARE(LocalStore::writeFailureText(LocalStore::WriteFailure::NotWritable),
                 QStringLiteral("无法保存到本机：设置文件无法写入"));
    }
};

QTEST_GUILESS_MAIN(TestStoreWrites)
#include "tst_store_writes.moc"
