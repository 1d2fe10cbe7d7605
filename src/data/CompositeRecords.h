/*
 * Declares the two records that each fill a whole screen from a single answer. Both only gather
 * records declared elsewhere and give QML converted, read-only views of their lists.
 */
#pragma once
// The records made of the others: the home feed and a film's detail.

#include "CatalogRecords.h"
#include "MemberRecords.h"
#include "SiteRecords.h"

struct HomeData
{
    Q_GADGET
    QML_VALUE_TYPE(homeData)
    Q_PROPERTY(QString siteName MEMBER siteName)
    Q_PROPERTY(QVariantList channels READ channelsList)
    Q_PROPERTY(QVariantList hero READ heroList)
    Q_PROPERTY(QVariantList continueWatching READ continueWatchingList)
    Q_PROPERTY(QVariantList shelves READ shelvesList)
public:
    // Must stay equal to the fallback in HomeData::readFields().
    QString siteName = QStringLiteral("澜映");
    QList<TvChannel> channels;
    QList<FilmCard> hero;
    QList<WatchHistoryItem> continueWatching;
    QList<TvShelf> shelves;

    QVariantList channelsList() const { return quorlin::toVariantList(channels); }
    QVariantList heroList() const { return quorlin::toVariantList(hero); }
    QVariantList continueWatchingList() const { return quorlin::toVariantList(continueWatching); }
    QVariantList shelvesList() const { return quorlin::toVariantList(shelves); }
    QUORLIN_RECORD_DECODING(HomeData)
};

// A film with its matches, related titles and the member's own state. A missing film leaves a
// default card with id 0, so its presence has to be judged by its fields, not by a flag.
struct FilmDetailData
{
    Q_GADGET
    QML_VALUE_TYPE(filmDetailData)
    Q_PROPERTY(FilmCard film MEMBER film)
    Q_PROPERTY(QVariantList vodMatches READ vodMatchesList)
    Q_PROPERTY(QVariantList related READ relatedList)
    Q_PROPERTY(bool isFavorited MEMBER isFavorited)
    Q_PROPERTY(bool hasWatchHistory READ hasWatchHistory)
    Q_PROPERTY(QVariant watchHistory READ watchHistoryValue)
public:
    FilmCard film;
    QList<VodMatchResult> vodMatches;
    QList<FilmCard> related;
    bool isFavorited = false;
    // Empty when no history record could be decoded, which differs from a history record whose
    // fields are all defaults.
    std::optional<WatchHistoryItem> watchHistory;

    QVariantList vodMatchesList() const { return quorlin::toVariantList(vodMatches); }
    QVariantList relatedList() const { return quorlin::toVariantList(related); }
    // Lets QML test for a record before reading fields of watchHistory.
    bool hasWatchHistory() const { return watchHistory.has_value(); }
    QVariant watchHistoryValue() const { return quorlin::toVariant(watchHistory); }
    QUORLIN_RECORD_DECODING(FilmDetailData)
};
