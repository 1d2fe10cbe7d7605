/*
 * Checks that operator== and qHash of the records take account of their stored properties. For a
 * record type, row() wraps a RecordTable in a deferred check; checkRecord() then walks the
 * meta-object, changes one property at a time on a fresh copy and compares that copy with the
 * untouched base. changedValue() supplies new values for writable properties, while the table
 * supplies functions for read-only ones. Faults are collected as text lines instead of stopping at
 * the first, so one run of a row lists all that it found.
 */
#include "ApiModels.h"

#include <QMetaProperty>
#include <QtTest>

#include <functional>

// The hand-written equality and hash of every record with one: each property, changed on its
// own, makes the record unequal to the unchanged one and changes its hash. Properties are
// taken from the record's meta-object, so a field added to a record and left out of its
// operator== or qHash fails here.
namespace {

// Edits a record in place. checkRecord() passes it a copy of the base, so a change may overwrite
// the whole object.
template <typename T>
using Change = std::function<void(T &)>;

// A property must be writable, named in derived or ignored, or have an entry in readOnly;
// otherwise checkRecord() reports it. The two sets are looked at first, so a writable property
// named there is skipped too.
template <typename T>
struct RecordTable
{
    T base;
    // Read-only properties computed from the others.
    QSet<QByteArray> derived;
    // Properties that do not count for this base (the payload of another case).
    QSet<QByteArray> ignored;
    // How to change a stored property that the meta-object only reads (lists, identifiers).
    QMap<QByteArray, Change<T>> readOnly;
};

// A different value of the same type: numbers move, flags flip, texts and text lists grow,
// a record changes its first text property, an enumeration takes another of its values.
QVariant changedValue(const QMetaProperty &property, const QVariant &value)
{
    const QMetaType type = property.metaType();
    if (property.isEnumType()) {
        const QMetaEnum e = property.enumerator();
        for (int i = 0; i < e.keyCount(); ++i) {
            // Takes the first enumerator whose number differs: for values 0, 1, 2 and a current 0
            // it returns 1. Aliases with the same number are passed over.
            if (e.value(i) != value.toInt())
                return e.value(i);
        }
        // An enumeration with a single distinct value has nothing to change to. The invalid
        // QVariant makes checkRecord() report a fault rather than pass the property unchecked.
        return {};
    }
    switch (type.id()) {
    case QMetaType::LongLong:
        return value.toLongLong() + 1;
    case QMetaType::Int:
        return value.toInt() + 1;
    case QMetaType::Bool:
        return !value.toBool();
    case QMetaType::Double:
        return value.toDouble() + 0.5;
    case QMetaType::QString:
        return value.toString() + QStringLiteral("·");
    case QMetaType::QStringList:
        return value.toStringList() << QStringLiteral("·");
    default:
        break;
    }
    if (type.flags() & QMetaType::IsGadget) {
        const QMetaObject *meta = type.metaObject();
        // The write goes through data(), which detaches this copy from the shared QVariant, so the
        // caller's value keeps its old text for the later comparison.
        QVariant copy = value;
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty inner = meta->property(i);
            if (inner.isWritable() && inner.metaType().id() == QMetaType::QString) {
                inner.writeOnGadget(copy.data(), inner.readOnGadget(copy.constData()).toString()
                                                     + QStringLiteral("·"));
                return copy;
            }
        }
    }
    return {};
}

template <typename T>
QStringList checkRecord(const RecordTable<T> &table)
{
    const QMetaObject &meta = T::staticMetaObject;
    QStringList faults;
    const auto fault = [&](const QByteArray &name, const char *what) {
        faults << QStringLiteral("%1.%2: %3").arg(QLatin1String(meta.className()), QLatin1String(name),
                                                  QLatin1String(what));
    };
    // Both sides must be hashed with the same seed, or the results could not be compared. The
    // number itself has no meaning.
    const size_t seed = 7;
    const T copy = table.base;
    if (!(copy == table.base) || qHash(copy, seed) != qHash(table.base, seed))
        fault("(copy)", "a copy is not equal, or hashes differently");

    const auto judge = [&](const QByteArray &name, const T &changed) {
        if (changed == table.base)
            fault(name, "changing it leaves the records equal");
        // Unequal records may share a hash in general, but here a match is taken as a sign that
        // qHash left the property out.
        if (qHash(changed, seed) == qHash(table.base, seed))
            fault(name, "changing it leaves the hash as it was");
    };

    QSet<QByteArray> seen;
    // Starting at propertyOffset() visits the properties declared by T itself, not ones inherited
    // from a base gadget.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        const QByteArray name = property.name();
        seen.insert(name);
        if (table.derived.contains(name) || table.ignored.contains(name))
            continue;
        if (property.isWritable()) {
            T changed = table.base;
            const QVariant before = property.readOnGadget(&changed);
            const QVariant after = changedValue(property, before);
            // The order matters: an invalid value must not be written, and the read-back comes
            // after the write to catch a setter that accepts the value but leaves the property as
            // it was. Without it judge() would blame the operators.
            if (!after.isValid() || !property.writeOnGadget(&changed, after)
                || property.readOnGadget(&changed) == before) {
                fault(name, "this test cannot change a property of its type");
                continue;
            }
            judge(name, changed);
        } else if (const auto it = table.readOnly.constFind(name); it != table.readOnly.constEnd()) {
            T changed = table.base;
            (*it)(changed);
            judge(name, changed);
        } else {
            fault(name, "read-only and neither derived nor given a change in the table");
        }
    }
    // Catches table entries that outlived a renamed or removed property; such a name would
    // otherwise exempt nothing and go unnoticed.
    for (const QSet<QByteArray> &names : {table.derived, table.ignored}) {
        for (const QByteArray &name : names)
            if (!seen.contains(name))
                fault(name, "named in the table but no property");
    }
    for (auto it = table.readOnly.constBegin(); it != table.readOnly.constEnd(); ++it)
        if (!seen.contains(it.key()))
            fault(it.key(), "named in the table but no property");
    return faults;
}

FilmCard someFilm()
{
    FilmCard f;
    f.id = 3;
    f.title = QStringLiteral("片");
    return f;
}

VodMatchResult someMatch()
{
    VodMatchResult m;
    m.sourceKey = QStringLiteral("k");
    m.vodId = 9;
    return m;
}

VodEpisode someEpisode()
{
    VodEpisode e;
    e.name = QStringLiteral("第1集");
    e.url = QStringLiteral("http://127.0.0.1/1.m3u8");
    return e;
}

} // namespace

using Check = std::function<QStringList()>;
// QTest::addColumn and QFETCH carry the column through the meta-type system, which needs this type
// declared to it.
Q_DECLARE_METATYPE(Check)

class TestRecordEquality : public QObject
{
    Q_OBJECT

    template <typename T>
    static void row(RecordTable<T> table, const char *suffix = "")
    {
        const QByteArray name = QByteArray(T::staticMetaObject.className()) + suffix;
        // The table is captured by value because the check runs after everyPropertyCounts_data()
        // has returned and its locals are gone.
        QTest::newRow(name.constData()) << Check([table] { return checkRecord(table); });
    }

private slots:
    void everyPropertyCounts_data()
    {
        QTest::addColumn<Check>("check");

        row(RecordTable<FilmCard>{{}, {"stableId", "cleanRate"}, {}, {}});
        row(RecordTable<TvSubCategory>{});
        TvChannel channel;
        // The list needs one element here, since the change below edits subCategories[0]; the
        // shelf is filled for the same reason.
        channel.subCategories = {TvSubCategory{}};
        row(RecordTable<TvChannel>{channel, {}, {}, {{"subCategories", [](TvChannel &c) {
                                                          c.subCategories[0].title = QStringLiteral("剧");
                                                      }}}});
        TvShelf shelf;
        shelf.items = {someFilm()};
        row(RecordTable<TvShelf>{
            shelf, {}, {}, {{"items", [](TvShelf &s) { s.items[0].title = QStringLiteral("另一部"); }}}});
        row(RecordTable<SortOption>{{}, {"id"}, {}, {}});
        row(RecordTable<VodSourceInfo>{});
        row(RecordTable<VodDramaItem>{});
        row(RecordTable<VodMatchResult>{{}, {"id"}, {}, {}});
        row(RecordTable<VodEpisode>{{}, {"id"}, {}, {}});

        // The three lists hold one element each, so the changes below have an index 0 to edit.
        // Their new values differ from the helpers': 10 against 9, 4 against 3.
        const PlaybackRequest request(someFilm(), {someMatch()}, 0, {someEpisode()}, 0, 12, {someFilm()});
        row(RecordTable<PlaybackRequest>{
            request,
            {"idText"},
            {},
            {
                {"id",
                 [](PlaybackRequest &r) {
                     // A new request with the same fields draws a new identifier.
                     r = PlaybackRequest(r.film, r.matches, r.activeSourceIndex, r.episodes, r.episodeIndex,
                                         r.startPositionSeconds, r.related);
                 }},
                {"matches", [](PlaybackRequest &r) { r.matches[0].vodId = 10; }},
                {"episodes", [](PlaybackRequest &r) { r.episodes[0].name = QStringLiteral("第2集"); }},
                {"related", [](PlaybackRequest &r) { r.related[0].id = 4; }},
            }});

        // A target compares only the payload of its own case.
        row(RecordTable<DetailTarget>{DetailTarget::film(3, QStringLiteral("d"), QStringLiteral("片")),
                                      {"isFilm", "isVod"},
                                      {"source", "item"},
                                      {}},
            " film");
        // The ignored set is the reverse of the film row's: here source and item must count, and
        // the film fields must not be judged.
        row(RecordTable<DetailTarget>{DetailTarget::vod(VodSourceInfo{}, VodDramaItem{}),
                                      {"isFilm", "isVod"},
                                      {"id", "doubanId", "title"},
                                      {}},
            " vod");

        row(RecordTable<MemberProfile>{});
        row(RecordTable<WatchHistoryItem>{{}, {"dedupeKey", "computedPercent"}, {}, {}});
        row(RecordTable<FavoriteItem>{{}, {"stableId"}, {}, {}});
    }

    void everyPropertyCounts()
    {
        QFETCH(Check, check);
        const QStringList faults = check();
        // Joining the faults puts one per line in the failure message.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestRecordEquality)
#include "tst_record_equality.moc"
