/*
 * Fills a record list with small film lists and checks what its rows answer for their roles, which
 * signals a replacing list sends, and which signals single row edits send. The helpers build films
 * from an id and a title alone, so lists made from the same ids compare equal. A Recorder attached
 * after the first fill turns the signals that follow into short lines such as "changed 1-1", and
 * the tests compare those lines, in order, with the expected ones.
 */
#include "ApiModels.h"
#include "RecordListModel.h"

#include <QSignalSpy>
#include <QtTest>

// The record list model: the record and the computed roles of each row, and which model
// signals a new list or a row edit sends (what a view keeps of its delegates depends on them).
class TestRecordListModel : public QObject
{
    Q_OBJECT

    static FilmCard film(int id, const QString &title = {})
    {
        // The rate has a blank on both sides, while the expected labels end in " · 8.5" with one
        // space after the dot, so a matching label also shows that cleanRate() drops the blanks.
        // An empty title falls back to the id: film(3) is titled "片3".
        FilmCard f;
        f.id = id;
        f.title = title.isEmpty() ? QStringLiteral("片%1").arg(id) : title;
        f.rate = QStringLiteral(" 8.5 ");
        return f;
    }
    static QList<FilmCard> films(std::initializer_list<int> ids)
    {
        QList<FilmCard> out;
        for (int id : ids)
            out << film(id);
        return out;
    }
    static RecordList<FilmCard>::Role labelRole()
    {
        return {"label", [](const FilmCard &f) { return QVariant(f.title + QStringLiteral(" · ") + f.cleanRate()); }};
    }

    // Every signal of the model, as one line each.
    struct Recorder {
        QStringList events;
        // The lambdas hold `this` and are connected without a receiver object, so they stay
        // connected until the model is destroyed. A Recorder must therefore keep its address and
        // outlive the last signal of its model.
        explicit Recorder(QAbstractItemModel *m)
        {
            QObject::connect(m, &QAbstractItemModel::modelReset, [this] { events << "reset"; });
            QObject::connect(m, &QAbstractItemModel::dataChanged, [this](const QModelIndex &a, const QModelIndex &b) {
                events << QStringLiteral("changed %1-%2").arg(a.row()).arg(b.row());
            });
            QObject::connect(m, &QAbstractItemModel::rowsInserted, [this](const QModelIndex &, int a, int b) {
                events << QStringLiteral("inserted %1-%2").arg(a).arg(b);
            });
            QObject::connect(m, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex &, int a, int b) {
                events << QStringLiteral("removed %1-%2").arg(a).arg(b);
            });
        }
    };

private slots:
    void rolesAndValues()
    {
        RecordList<FilmCard> m({labelRole(), {"titleLength", [](const FilmCard &f) { return QVariant(f.title.size()); }}});
        m.setRecords({film(1, QStringLiteral("长安")), film(2, QStringLiteral("大明王朝"))});
        const QHash<int, QByteArray> names = m.roleNames();
        QCOMPARE(names.size(), 3);
        QCOMPARE(names.value(RecordListModel::RecordRole), QByteArray("record"));
        // Role numbers are looked up by name. key() answers 0 for a name it does not find, so if
        // both were missing they would be equal and the next check would fail.
        const int label = names.key("label"), length = names.key("titleLength");
        QVERIFY(label != length && label > RecordListModel::RecordRole);
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(m.count(), 2);
        QCOMPARE(m.data(m.index(1), RecordListModel::RecordRole).value<FilmCard>(), m.at(1));
        QCOMPARE(m.data(m.index(0), label).toString(), QStringLiteral("长安 · 8.5"));
        QCOMPARE(m.data(m.index(1), length).toInt(), 4);
        // Outside the list and unknown roles: nothing.
        QVERIFY(!m.data(m.index(2), label).isValid());
        // This role counts as unknown as long as titleLength, passed last to the constructor, has
        // the highest number; a role numbered right after it would answer here.
        QVERIFY(!m.data(m.index(0), length + 1).isValid());
        QVERIFY(!m.data(m.index(0), Qt::DisplayRole).isValid());
        QCOMPARE(m.recordAt(1).value<FilmCard>(), m.at(1));
        QVERIFY(!m.recordAt(-1).isValid());
        QVERIFY(!m.recordAt(2).isValid());
    }

    void newListsKeepWhatTheyCan_data()
    {
        QTest::addColumn<QList<FilmCard>>("before");
        QTest::addColumn<QList<FilmCard>>("after");
        QTest::addColumn<QStringList>("events");
        QList<FilmCard> renamed = films({1, 2, 3});
        // Index 1 is the film with id 2. The list below starts as a copy of this one, so it
        // differs from the original in rows 1 and 2.
        renamed[1].title = QStringLiteral("新名");
        QList<FilmCard> twoRenamed = renamed;
        twoRenamed[2].title = QStringLiteral("又一个");
        QTest::newRow("the same list") << films({1, 2, 3}) << films({1, 2, 3}) << QStringList();
        QTest::newRow("one record changed") << films({1, 2, 3}) << renamed << QStringList{"changed 1-1"};
        // Changed neighbours are reported row by row, not as one range "changed 1-2".
        QTest::newRow("two records changed") << films({1, 2, 3}) << twoRenamed
                                             << QStringList{"changed 1-1", "changed 2-2"};
        QTest::newRow("grown at the end") << films({1, 2}) << films({1, 2, 3, 4}) << QStringList{"inserted 2-3"};
        QTest::newRow("from empty") << QList<FilmCard>() << films({1, 2}) << QStringList{"inserted 0-1"};
        QTest::newRow("cut at the end") << films({1, 2, 3}) << films({1}) << QStringList{"removed 1-2"};
        QTest::newRow("emptied") << films({1, 2}) << QList<FilmCard>() << QStringList{"removed 0-1"};
        QTest::newRow("cut at the front") << films({1, 2, 3}) << films({3}) << QStringList{"removed 0-1"};
        QTest::newRow("one cut in the middle") << films({1, 2, 3, 4, 5}) << films({1, 2, 4, 5})
                                               << QStringList{"removed 2-2"};
        // One record is kept in front and one at the end, so the run between them is rows 1 to 5 -
        // 2 = 3, both ends included.
        QTest::newRow("a run cut in the middle") << films({1, 2, 3, 4, 5}) << films({1, 5})
                                                 << QStringList{"removed 1-3"};
        // Equal neighbours: the run is placed after the records kept in front.
        QTest::newRow("cut beside an equal record") << films({1, 2, 2, 3}) << films({1, 2, 3})
                                                    << QStringList{"removed 2-2"};
        // Keeping 1 in front and 5 at the end leaves 3 unexplained, so no single removed run turns
        // the old list into the new one and the model resets.
        QTest::newRow("two cuts apart") << films({1, 2, 3, 4, 5}) << films({1, 3, 5}) << QStringList{"reset"};
        QTest::newRow("cut and changed") << films({1, 2, 3, 4}) << films({1, 3, 5}) << QStringList{"reset"};
        // New rows are reported as an insertion when they follow the old ones; in front of them
        // they cost a reset.
        QTest::newRow("grown at the front") << films({2, 3}) << films({1, 2, 3}) << QStringList{"reset"};
        QTest::newRow("other records, other length") << films({1, 2}) << films({5, 6, 7}) << QStringList{"reset"};
    }
    void newListsKeepWhatTheyCan()
    {
        QFETCH(QList<FilmCard>, before);
        QFETCH(QList<FilmCard>, after);
        QFETCH(QStringList, events);
        RecordList<FilmCard> m({labelRole()});
        // The first fill comes before the Recorder and the spy, so its own signals are not
        // counted.
        m.setRecords(before);
        Recorder rec(&m);
        QSignalSpy counts(&m, &RecordListModel::countChanged);
        m.setRecords(after);
        QCOMPARE(rec.events, events);
        QCOMPARE(m.records(), after);
        // The count is announced once when the length differs, after a reset too, and not at all
        // when the length stays the same.
        QCOMPARE(counts.size(), before.size() == after.size() ? 0 : 1);
        // The computed roles follow the new records.
        for (int i = 0; i < after.size(); ++i)
            QCOMPARE(m.data(m.index(i), m.roleNames().key("label")).toString(),
                     after[i].title + QStringLiteral(" · 8.5"));
    }

    void rowEdits()
    {
        RecordList<FilmCard> m({labelRole()});
        m.setRecords(films({1, 2, 3}));
        Recorder rec(&m);
        m.append(films({4, 5}));
        // An empty list adds no rows and must send no signal.
        m.append({});
        FilmCard changed = film(2, QStringLiteral("改"));
        m.replaceAt(1, changed);
        m.replaceAt(1, changed); // equal: nothing
        m.replaceAt(9, changed); // outside: nothing
        m.removeAt(0);
        m.removeAt(-1);
        // Removing row 0 left four rows, so 4 is now one past the end; before that removal it was
        // the last valid row.
        m.removeAt(4);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(rec.events, (QStringList{"inserted 3-4", "changed 1-1", "removed 0-0"}));
        QList<int> ids;
        for (const FilmCard &f : m.records())
            ids << int(f.id);
        QCOMPARE(ids, (QList<int>{2, 3, 4, 5}));
        QCOMPARE(m.data(m.index(0), m.roleNames().key("label")).toString(), QStringLiteral("改 · 8.5"));
    }
};

QTEST_GUILESS_MAIN(TestRecordListModel)
#include "tst_record_list_model.moc"
