// Records reach QML as value types: their fields, derived values, nested lists and optional
// records are readable there, and QML can hand a record (or a list of them) back to C++.
#include "ApiModels.h"
#include "RecordsQml.h"

#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtTest>

// Keeps the latest value handed over by each call, so the test can compare it with the C++
// original afterwards. Q_INVOKABLE is what makes the methods callable from QML; the fields are
// read from C++ only.
class RecordSink : public QObject
{
    Q_OBJECT
public:
    FilmCard lastCard;
    QList<FilmCard> lastList;
    DetailTarget lastTarget;
    Q_INVOKABLE void takeCard(const FilmCard &card) { lastCard = card; }
    // A QML list arrives as a QVariantList. The conversion skips elements that are not a FilmCard,
    // so the later size check also shows that no card lost its type on the way.
    Q_INVOKABLE void takeList(const QVariantList &list)
    {
        lastList = quorlin::fromVariantList<FilmCard>(list);
    }
    Q_INVOKABLE void takeTarget(const DetailTarget &t) { lastTarget = t; }
};

class TestRecordsQml : public QObject
{
    Q_OBJECT
private slots:
    void readsAndPassesBack()
    {
        // The values are picked for the derived fields: the padded rate has to come out as "8.5",
        // the second hero has no id and so gets the stableId ":乙", and progress 30 of duration 120
        // gives 25 percent.
        const QByteArray feed = R"({"hero":[{"id":1,"title":"甲","rate":" 8.5 "},{"title":"乙"}],
            "shelves":[{"title":"热播","items":[{"id":7,"title":"<b>丙</b>","genres":["剧情"]}]}],
            "continue_watching":[{"content_id":3,"progress":30,"duration":120}]})";
        const HomeData home = *HomeData::decode(QJsonDocument::fromJson(feed).object());
        FilmDetailData detail;
        // Filling the entry is what makes hasWatchHistory true; its content_id of 3 leads to the
        // dedupeKey "cid:3".
        detail.watchHistory = home.continueWatching.value(0);
        DetailTarget target = DetailTarget::film(home.hero.value(0));

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        RecordSink sink;
        // The context takes no ownership of the sink, so the sink has to stay alive until send()
        // has run.
        engine.rootContext()->setContextProperty(QStringLiteral("sink"), &sink);
        QQmlComponent component(&engine);
        // The typed properties are bindings over the var properties, so C++ can read back plain
        // ints, strings and bools instead of script values.
        component.setData(R"(
            import QtQml
            import Quorlin
            QtObject {
                property var home
                property var detail
                property var target
                property var none
                property int heroCount: home.hero.length
                property string heroTitle: home.hero[0].title
                property string cleanRate: home.hero[0].cleanRate
                property string stableId: home.hero[1].stableId
                property string shelfTitle: home.shelves[0].title
                property string shelfCard: home.shelves[0].items[0].title
                property string genre: home.shelves[0].items[0].genres[0]
                property int percent: home.continueWatching[0].computedPercent
                property bool hasHistory: detail.hasWatchHistory
                property string historyKey: detail.watchHistory.dedupeKey
                property bool isFilm: target.isFilm
                property string targetTitle: target.title
                function send() {
                    sink.takeCard(home.shelves[0].items[0])
                    sink.takeList(home.hero)
                    sink.takeTarget(target)
                }
            })", QUrl(QStringLiteral("qrc:/test/Records.qml")));
        // These values are set before creation completes, so the bindings do not start from an
        // undefined home, detail or target.
        QVariantMap initial{{QStringLiteral("home"), QVariant::fromValue(home)},
                            {QStringLiteral("detail"), QVariant::fromValue(detail)},
                            {QStringLiteral("target"), QVariant::fromValue(target)}};
        // The caller owns the created object. Declared after the engine, it is destroyed before
        // it. On failure the pointer is null and the component's error string tells why.
        std::unique_ptr<QObject> root(component.createWithInitialProperties(initial));
        QVERIFY2(root, qPrintable(component.errorString()));

        QCOMPARE(root->property("heroCount").toInt(), 2);
        QCOMPARE(root->property("heroTitle").toString(), QStringLiteral("甲"));
        QCOMPARE(root->property("cleanRate").toString(), QStringLiteral("8.5"));
        QCOMPARE(root->property("stableId").toString(), QStringLiteral(":乙"));
        QCOMPARE(root->property("shelfTitle").toString(), QStringLiteral("热播"));
        // The markup has to come through as literal text, neither stripped nor escaped.
        QCOMPARE(root->property("shelfCard").toString(), QStringLiteral("<b>丙</b>"));
        QCOMPARE(root->property("genre").toString(), QStringLiteral("剧情"));
        QCOMPARE(root->property("percent").toInt(), 25);
        QCOMPARE(root->property("hasHistory").toBool(), true);
        QCOMPARE(root->property("historyKey").toString(), QStringLiteral("cid:3"));
        QCOMPARE(root->property("isFilm").toBool(), true);
        QCOMPARE(root->property("targetTitle").toString(), QStringLiteral("甲"));

        // A function declared in QML is a method of the object's meta-object. Caller and object
        // share a thread, so the call is direct and the sink is filled when it returns.
        QVERIFY(QMetaObject::invokeMethod(root.get(), "send"));
        QVERIFY(sink.lastCard == home.shelves.value(0).items.value(0));
        QCOMPARE(sink.lastList.size(), 2);
        QVERIFY(sink.lastList == home.hero);
        QVERIFY(sink.lastTarget == target);
    }

    void conversionHelpers()
    {
        const QList<VodEpisode> episodes{{QStringLiteral("1"), QStringLiteral("u1")},
                                         {QStringLiteral("2"), QStringLiteral("u2")}};
        const QVariantList v = quorlin::toVariantList(episodes);
        QCOMPARE(v.size(), 2);
        QCOMPARE(quorlin::fromVariantList<VodEpisode>(v), episodes);
        // Elements of another type are left out.
        QVariantList mixed = v;
        // The list is now episode 1, "x", episode 2; converting it back must give the two episodes
        // in their old order.
        mixed.insert(1, QStringLiteral("x"));
        QCOMPARE(quorlin::fromVariantList<VodEpisode>(mixed), episodes);
        // An empty optional becomes an invalid QVariant, which QML sees as undefined. A filled one
        // holds the record itself rather than the optional, so value<VodEpisode>() finds it.
        QVERIFY(!quorlin::toVariant(std::optional<VodEpisode>()).isValid());
        QCOMPARE(quorlin::toVariant(std::optional<VodEpisode>(episodes[0])).value<VodEpisode>(),
                 episodes[0]);
    }
};

QTEST_MAIN(TestRecordsQml)
#include "tst_records_qml.moc"
