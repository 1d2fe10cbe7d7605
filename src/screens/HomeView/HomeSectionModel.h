#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "ApiModels.h"

// The rows of the home screen's vertical scroll, top to bottom: the hero carousel (when the
// feed has hero titles), the continue-watching row (when it has entries) and one row per shelf
// that has titles. A new feed with the same rows updates the rows in place, so the view keeps
// its scroll position and the delegates of unchanged rows.
class HomeSectionModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("HomeSectionModel belongs to HomeView")
public:
    enum Kind { Hero = 0, ContinueWatching = 1, Shelf = 2 };
    Q_ENUM(Kind)

    enum Role {
        KindRole = Qt::UserRole + 1,
        KeyRole,
        TitleRole,
        ChannelRole,
        ItemsRole,
    };

    explicit HomeSectionModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setFeed(const HomeData &feed);

    // The shelf shown in a row (an empty shelf for the hero and continue-watching rows).
    TvShelf shelfAt(int row) const;

private:
    struct Row {
        Kind kind = Hero;
        QString key;         // the row's identity
        QString fingerprint; // what the row shows; a changed fingerprint re-renders the row
        TvShelf shelf;
        QVariantList items;
    };
    static QString fingerprintOf(const QList<FilmCard> &films);

    QList<Row> m_rows;
};
