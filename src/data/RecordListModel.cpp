/*
 * Answers Qt's model queries for a flat list, fetching each row through the size(), recordValue()
 * and computedValue() overrides of the typed subclass.
 */
#include "RecordListModel.h"

RecordListModel::RecordListModel(QList<QByteArray> computedRoleNames, QObject *parent)
    : QAbstractListModel(parent), m_computedRoleNames(std::move(computedRoleNames))
{
}

int RecordListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(size());
}

QVariant RecordListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= size())
        return {};
    if (role == RecordRole)
        return recordValue(index.row());
    // The inverse of roleNames(): RecordRole + 1 is table entry 0, RecordRole + 3 is entry 2.
    // Roles below or past the table give an invalid value.
    const int which = role - RecordRole - 1;
    if (which < 0 || which >= m_computedRoleNames.size())
        return {};
    return computedValue(index.row(), which);
}

QHash<int, QByteArray> RecordListModel::roleNames() const
{
    QHash<int, QByteArray> names{{RecordRole, QByteArrayLiteral("record")}};
    for (int i = 0; i < m_computedRoleNames.size(); ++i)
        names.insert(RecordRole + 1 + i, m_computedRoleNames.at(i));
    return names;
}

QVariant RecordListModel::recordAt(int row) const
{
    return row >= 0 && row < size() ? recordValue(row) : QVariant();
}
