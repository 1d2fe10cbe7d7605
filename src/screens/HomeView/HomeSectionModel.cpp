/*
 * Turns a home feed into list rows and limits how much the view has to rebuild. setFeed builds the
 * new rows aside and compares their keys, in order, with the rows held. It then either resets the
 * model or replaces the rows one by one, signalling those whose fingerprint differs.
 */
#include "HomeSectionModel.h"

#include "RecordsQml.h"

HomeSectionModel::HomeSectionModel(QObject *parent) : QAbstractListModel(parent) {}

int HomeSectionModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant HomeSectionModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case KindRole:
        return int(row.kind);
    case KeyRole:
        return row.key;
    case TitleRole:
        return row.shelf.title;
    case ChannelRole:
        return row.shelf.channel;
    case ItemsRole:
        return row.items;
    default:
        return {};
    }
}

QHash<int, QByteArray> HomeSectionModel::roleNames() const
{
    return {{KindRole, "kind"},
            {KeyRole, "key"},
            {TitleRole, "title"},
            {ChannelRole, "channel"},
            {ItemsRole, "items"}};
}

QString HomeSectionModel::fingerprintOf(const QList<FilmCard> &films)
{
    // Everything a poster card shows, plus the title's identity.
    QString fp;
    for (const FilmCard &f : films) {
        fp += f.stableId();
        for (const QString *s : {&f.title, &f.poster, &f.backdrop, &f.episodeInfo, &f.year, &f.rate}) {
            // Separators keep field boundaries visible: without them, title "ab" with poster "c"
            // would match "a" with "bc".
            fp += QChar(0x1F);
            fp += *s;
        }
        fp += QChar(0x1E);
    }
    return fp;
}

void HomeSectionModel::setFeed(const HomeData &feed)
{
    QList<Row> rows;
    // The hero and continue-watching rows have empty fingerprints, so new entries in them alone
    // emit no dataChanged.
    if (!feed.hero.isEmpty())
        rows.append(Row{Hero, QStringLiteral("hero"), {}, {}, {}});
    if (!feed.continueWatching.isEmpty())
        rows.append(Row{ContinueWatching, QStringLiteral("continue"), {}, {}, {}});
    for (const TvShelf &shelf : feed.shelves) {
        if (shelf.items.isEmpty())
            continue;
        Row row;
        row.kind = Shelf;
        // The prefix keeps a shelf with the id "hero" apart from the fixed row of that key.
        row.key = QStringLiteral("shelf:") + shelf.id;
        row.fingerprint = shelf.title + QChar(0x1D) + shelf.channel + QChar(0x1D)
                          + fingerprintOf(shelf.items);
        row.shelf = shelf;
        row.items = quorlin::toVariantList(shelf.items);
        rows.append(row);
    }

    // Position counts: the same shelves in another order cause a reset.
    bool sameRows = rows.size() == m_rows.size();
    for (qsizetype i = 0; sameRows && i < rows.size(); ++i)
        sameRows = rows.at(i).key == m_rows.at(i).key;
    if (!sameRows) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Compared before the assignment below overwrites the old fingerprint. The row is stored
        // even when equal, so values outside the fingerprint stay current for later reads.
        const bool changed = rows.at(i).fingerprint != m_rows.at(i).fingerprint;
        m_rows[i] = rows.at(i);
        if (changed)
            emit dataChanged(index(int(i)), index(int(i)));
    }
}

TvShelf HomeSectionModel::shelfAt(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_rows.at(row).shelf;
}
