/*
 * Exercises MacRoute as a value type, without a window or a server. A data table pairs routes with
 * the expected verdict, and one test function runs on each row, checking both comparison operators
 * in both directions and the hash. Two further tests put routes into hash sets and read their
 * payload back through the meta-object by property name. Small static builders supply the source
 * and drama values for the rows.
 */
#include "MacRoute.h"

#include <QtTest>

// Route equality and hashing: same case and equal payload; texts by canonical equivalence;
// two player routes only for the same request.
class TestMacRoute : public QObject
{
    Q_OBJECT

    static VodSourceInfo site(const QString &key)
    {
        // The key goes into the name as well, so site("a") and site("b") differ in both fields,
        // while two calls with the same key give equal fields.
        VodSourceInfo s;
        s.key = key;
        s.name = QStringLiteral("站点") + key;
        return s;
    }
    static VodDramaItem item(qint64 id)
    {
        VodDramaItem i;
        i.id = id;
        i.name = QStringLiteral("条目");
        return i;
    }

private slots:
    void equality_data()
    {
        QTest::addColumn<MacRoute>("a");
        QTest::addColumn<MacRoute>("b");
        QTest::addColumn<bool>("equal");

        // The same visible word in two encodings: é as the single code unit U+00E9 (4 units in
        // all), or e followed by the combining accent U+0301 (5 units). A plain QString comparison
        // calls them different, so the row using them needs a normalising comparison.
        const QString composed = QStringLiteral("Caf\u00e9");
        const QString decomposed = QStringLiteral("Cafe\u0301");
        // All three are default-constructed or copied from such a value, so their visible fields
        // give no reason to differ. The rows below expect the copy to equal its source and the
        // separately built one not to.
        const PlaybackRequest request;
        const PlaybackRequest copy = request;
        const PlaybackRequest sameArguments;

        QTest::newRow("home = home") << MacRoute::home() << MacRoute::home() << true;
        QTest::newRow("home != search") << MacRoute::home() << MacRoute::search() << false;
        QTest::newRow("search != profile") << MacRoute::search() << MacRoute::profile() << false;
        QTest::newRow("category same") << MacRoute::category("/tv", "剧集")
                                       << MacRoute::category("/tv", "剧集") << true;
        QTest::newRow("category other path") << MacRoute::category("/tv", "剧集")
                                             << MacRoute::category("/movie", "剧集") << false;
        QTest::newRow("category other title") << MacRoute::category("/tv", "剧集")
                                              << MacRoute::category("/tv", "电视剧") << false;
        QTest::newRow("category case counts") << MacRoute::category("/TV", "a")
                                              << MacRoute::category("/tv", "a") << false;
        QTest::newRow("category canonical equivalence")
            << MacRoute::category("/c", composed) << MacRoute::category("/c", decomposed) << true;
        QTest::newRow("detail film same")
            << MacRoute::detail(DetailTarget::film(7, "123", "片"))
            << MacRoute::detail(DetailTarget::film(7, "123", "片")) << true;
        QTest::newRow("detail film other id")
            << MacRoute::detail(DetailTarget::film(7, "123", "片"))
            << MacRoute::detail(DetailTarget::film(8, "123", "片")) << false;
        // Both targets carry the number 7, so matching ids alone must not make a film equal to a
        // vod item.
        QTest::newRow("detail film vs vod")
            << MacRoute::detail(DetailTarget::film(7, "", ""))
            << MacRoute::detail(DetailTarget::vod(site("a"), item(7))) << false;
        QTest::newRow("detail vod same")
            << MacRoute::detail(DetailTarget::vod(site("a"), item(7)))
            << MacRoute::detail(DetailTarget::vod(site("a"), item(7))) << true;
        QTest::newRow("detail vod other site")
            << MacRoute::detail(DetailTarget::vod(site("a"), item(7)))
            << MacRoute::detail(DetailTarget::vod(site("b"), item(7))) << false;
        QTest::newRow("player copy of the request")
            << MacRoute::player(request) << MacRoute::player(copy) << true;
        QTest::newRow("player two requests from the same arguments")
            << MacRoute::player(request) << MacRoute::player(sameArguments) << false;
        QTest::newRow("player != home") << MacRoute::player(request) << MacRoute::home() << false;
    }

    void equality()
    {
        QFETCH(MacRoute, a);
        QFETCH(MacRoute, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        QCOMPARE(b == a, equal);
        QCOMPARE(a != b, !equal);
        // Hashes are compared for equal pairs only, since unequal routes may collide. For the
        // canonical equivalence row this means the hash must also ignore how the accent is
        // encoded.
        if (equal)
            QCOMPARE(qHash(a), qHash(b));
    }

    void hashFeedsTheCaseFirst()
    {
        // Payload-free routes of different cases hash apart.
        QSet<size_t> hashes{qHash(MacRoute::home()), qHash(MacRoute::search()),
                            qHash(MacRoute::profile())};
        QCOMPARE(hashes.size(), 3);
        QSet<MacRoute> set{MacRoute::home(), MacRoute::home(), MacRoute::category("/a", "A")};
        // Three routes go in and two stay: the second home is found as a duplicate through qHash
        // and ==.
        QCOMPARE(set.size(), 2);
    }

    // Screens bind their inputs from the route's properties: each case's payload under its
    // name, the other payloads at their defaults.
    void payloadProperties()
    {
        // An unknown name gives index -1 and then an invalid QVariant, which converts to an empty
        // string. The non-empty reads of channelPath below show that the name resolves, which
        // gives the later empty read its meaning.
        auto read = [](const MacRoute &route, const char *name) {
            const QMetaObject &mo = MacRoute::staticMetaObject;
            return mo.property(mo.indexOfProperty(name)).readOnGadget(&route);
        };
        const MacRoute category = MacRoute::category("/tv", "剧集");
        QCOMPARE(read(category, "kind").toInt(), int(MacRouteKind::Category));
        QCOMPARE(read(category, "channelPath").toString(), QStringLiteral("/tv"));
        QCOMPARE(read(category, "title").toString(), QStringLiteral("剧集"));
        QCOMPARE(read(category, "target").value<DetailTarget>(), DetailTarget());
        const DetailTarget target = DetailTarget::film(3, "d", "t");
        QCOMPARE(read(MacRoute::detail(target), "target").value<DetailTarget>(), target);
        QCOMPARE(read(MacRoute::detail(target), "channelPath").toString(), QString());
        PlaybackRequest request;
        request.episodeIndex = 2;
        QCOMPARE(read(MacRoute::player(request), "request").value<PlaybackRequest>(), request);
    }
};

QTEST_GUILESS_MAIN(TestMacRoute)
#include "tst_macroute.moc"
