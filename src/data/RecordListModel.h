#pragma once
// The one list model for lists of records that QML shows with texts computed from them.
//
// Each row exposes the record itself as the role "record" (a value type QML reads as
// `record.title` and can hand back to a Q_INVOKABLE taking the record), plus one role per
// entry of a table of computed values, each a function of the record. The functions live in
// the screen's <Screen>Format.h, beside its other texts; rules about the data itself belong on
// the record (e.g. FilmCard::cleanRate). A delegate takes them as required properties:
//
//     delegate: MyCard {
//         required property var record
//         required property string episodeLabel
//     }
//
// setRecords() keeps what it can: equal records change nothing, a list of the same length
// updates the changed rows in place, a list that only grows at its end inserts those rows, a
// list that lost one run of rows (anywhere) removes them, anything else resets the model. Row edits (append, replaceAt, removeAt)
// signal exactly the rows they touch.

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

// What QML sees; the records are typed in RecordList<T>.
class RecordListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("RecordListModel is built by a screen's model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    static constexpr int RecordRole = Qt::UserRole + 1;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return rowCount(); }
    // The record at `row` (an invalid value outside the list).
    Q_INVOKABLE QVariant recordAt(int row) const;

signals:
    void countChanged();

protected:
    explicit RecordListModel(QList<QByteArray> computedRoleNames, QObject *parent);

    virtual qsizetype size() const = 0;
    virtual QVariant recordValue(qsizetype row) const = 0;
    // The value of computed role `which` (0-based in the table) for `row`.
    virtual QVariant computedValue(qsizetype row, int which) const = 0;

private:
    QList<QByteArray> m_computedRoleNames;
};

template <typename T>
class RecordList : public RecordListModel
{
public:
    using Compute = std::function<QVariant(const T &)>;
    // One computed role: its name in QML and how its value follows from the record.
    struct Role {
        QByteArray name;
        Compute compute;
    };

    explicit RecordList(std::vector<Role> roles = {}, QObject *parent = nullptr)
        : RecordListModel(namesOf(roles), parent), m_roles(std::move(roles))
    {
    }

    const QList<T> &records() const { return m_records; }
    const T &at(qsizetype row) const { return m_records.at(row); }

    void setRecords(QList<T> records)
    {
        const qsizetype before = m_records.size(), after = records.size();
        if (records == m_records)
            return;
        const qsizetype common = std::min(before, after);
        const bool prefixKept =
            std::equal(records.cbegin(), records.cbegin() + common, m_records.cbegin());
        if (before == after) {
            for (qsizetype i = 0; i < after; ++i) {
                if (m_records.at(i) == records.at(i))
                    continue;
                m_records[i] = records.at(i);
                emit dataChanged(index(int(i)), index(int(i)));
            }
        } else if (prefixKept && after > before) {
            beginInsertRows({}, int(before), int(after - 1));
            m_records = std::move(records);
            endInsertRows();
            emit countChanged();
        } else if (const qsizetype first = removedRunStart(records); first >= 0) {
            // One run of rows went (at the end, or anywhere, as a deletion from a list does):
            // the view keeps its other rows and where it is scrolled to.
            beginRemoveRows({}, int(first), int(first + before - after - 1));
            m_records = std::move(records);
            endRemoveRows();
            emit countChanged();
        } else {
            beginResetModel();
            m_records = std::move(records);
            endResetModel();
            emit countChanged();
        }
    }

    void append(const QList<T> &more)
    {
        if (more.isEmpty())
            return;
        beginInsertRows({}, int(m_records.size()), int(m_records.size() + more.size() - 1));
        m_records.append(more);
        endInsertRows();
        emit countChanged();
    }

    void replaceAt(qsizetype row, T record)
    {
        if (row < 0 || row >= m_records.size() || m_records.at(row) == record)
            return;
        m_records[row] = std::move(record);
        emit dataChanged(index(int(row)), index(int(row)));
    }

    void removeAt(qsizetype row)
    {
        if (row < 0 || row >= m_records.size())
            return;
        beginRemoveRows({}, int(row), int(row));
        m_records.removeAt(row);
        endRemoveRows();
        emit countChanged();
    }

protected:
    // Where the one run of rows starts whose removal from the current records leaves
    // `records`; -1 when `records` is not such a list.
    qsizetype removedRunStart(const QList<T> &records) const
    {
        const qsizetype before = m_records.size(), after = records.size();
        if (after >= before)
            return -1;
        qsizetype head = 0;
        while (head < after && records.at(head) == m_records.at(head))
            ++head;
        qsizetype tail = 0;
        while (tail < after - head && records.at(after - 1 - tail) == m_records.at(before - 1 - tail))
            ++tail;
        return head + tail == after ? head : -1;
    }

    qsizetype size() const override { return m_records.size(); }
    QVariant recordValue(qsizetype row) const override { return QVariant::fromValue(m_records.at(row)); }
    QVariant computedValue(qsizetype row, int which) const override
    {
        return m_roles.at(size_t(which)).compute(m_records.at(row));
    }

private:
    static QList<QByteArray> namesOf(const std::vector<Role> &roles)
    {
        QList<QByteArray> names;
        for (const Role &r : roles)
            names.append(r.name);
        return names;
    }

    std::vector<Role> m_roles;
    QList<T> m_records;
};
