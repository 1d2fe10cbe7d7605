/*
 * Declares the plain records that carry catalogue data from the decoder to C++ code and QML. The
 * records nest: channels hold sub-categories, shelves and pages hold film cards, and ChannelsData
 * joins the channels with their filter presets. Simple fields are exposed directly as MEMBER
 * properties, while lists of records go through a getter that converts them to a QVariantList and
 * are read-only in QML. Records that can be compared pair operator== with a free qHash, and the
 * two must change together.
 */
#pragma once
// The catalogue records: titles, channels and their sub-categories, shelves, filters, pages.

#include "RecordCommon.h"

// One title as lists and pages show it. A new field has to be added to the property list,
// readFields(), operator== and qHash alike, or it will be lost in one of them.
struct FilmCard
{
    // Q_GADGET leaves the access level at private, so the "public:" after the properties is needed
    // even in a struct.
    Q_GADGET
    QML_VALUE_TYPE(filmCard)
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString doubanId MEMBER doubanId)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString rate MEMBER rate)
    Q_PROPERTY(QString year MEMBER year)
    Q_PROPERTY(QString region MEMBER region)
    Q_PROPERTY(QString duration MEMBER duration)
    Q_PROPERTY(QString episodeInfo MEMBER episodeInfo)
    Q_PROPERTY(QString mediaType MEMBER mediaType)
    Q_PROPERTY(QStringList genres MEMBER genres)
    Q_PROPERTY(QStringList directors MEMBER directors)
    Q_PROPERTY(QStringList actors MEMBER actors)
    Q_PROPERTY(QString poster MEMBER poster)
    Q_PROPERTY(QString backdrop MEMBER backdrop)
    Q_PROPERTY(QString synopsis MEMBER synopsis)
    Q_PROPERTY(QString stableId READ stableId)
    Q_PROPERTY(QString cleanRate READ cleanRate)
public:
    // Values below 1 count as no id, and stableId() then falls back to doubanId and title.
    qint64 id = 0;
    QString doubanId;
    QString title;
    // Kept as text just as it was decoded; cleanRate() gives the form with blanks and zero ratings
    // removed.
    QString rate;
    QString year;
    QString region;
    QString duration;
    QString episodeInfo;
    QString mediaType;
    QStringList genres;
    QStringList directors;
    QStringList actors;
    QString poster;
    QString backdrop;
    QString synopsis;

    // "id:<id>" when id >= 1, else "<doubanId>:<title>".
    QString stableId() const;
    // `rate` trimmed; empty when it is empty, "0" or "0.0".
    QString cleanRate() const;

    QUORLIN_RECORD_DECODING(FilmCard)
    friend bool operator==(const FilmCard &a, const FilmCard &b);
};
// A free function beside the type, so that QHash and QSet find it by argument-dependent lookup.
size_t qHash(const FilmCard &v, size_t seed = 0) noexcept;

struct TvSubCategory
{
    Q_GADGET
    QML_VALUE_TYPE(tvSubCategory)
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString kind MEMBER kind)
public:
    qint64 id = 0;
    QString title;
    QString key;
    // Must stay equal to the fallback in TvSubCategory::readFields().
    QString kind = QStringLiteral("genre");

    QUORLIN_RECORD_DECODING(TvSubCategory)
    friend bool operator==(const TvSubCategory &a, const TvSubCategory &b);
};
size_t qHash(const TvSubCategory &v, size_t seed = 0) noexcept;

// A channel with its sub-categories. The property named subCategories has another type than the
// C++ field of that name: QML gets variants, C++ the typed list.
struct TvChannel
{
    Q_GADGET
    QML_VALUE_TYPE(tvChannel)
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString path MEMBER path)
    Q_PROPERTY(QVariantList subCategories READ subCategoriesList)
public:
    qint64 id = 0;
    QString title;
    QString path;
    QList<TvSubCategory> subCategories;

    // The conversion runs on each read of the property, so a loop in QML does better to keep the
    // result than to read it again for every index.
    QVariantList subCategoriesList() const { return quorlin::toVariantList(subCategories); }
    QUORLIN_RECORD_DECODING(TvChannel)
    friend bool operator==(const TvChannel &a, const TvChannel &b);
};
size_t qHash(const TvChannel &v, size_t seed = 0) noexcept;

struct TvShelf
{
    Q_GADGET
    QML_VALUE_TYPE(tvShelf)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString layout MEMBER layout)
    Q_PROPERTY(QString channel MEMBER channel)
    Q_PROPERTY(QVariantList items READ itemsList)
public:
    QString id;
    QString title;
    // Must stay equal to the fallback in TvShelf::readFields().
    QString layout = QStringLiteral("poster");
    QString channel;
    QList<FilmCard> items;

    QVariantList itemsList() const { return quorlin::toVariantList(items); }
    QUORLIN_RECORD_DECODING(TvShelf)
    friend bool operator==(const TvShelf &a, const TvShelf &b);
};
size_t qHash(const TvShelf &v, size_t seed = 0) noexcept;

// One choice of sort order. The id is derived and takes no part in equality: options with the same
// value but different labels share an id and are still unequal.
struct SortOption
{
    Q_GADGET
    QML_VALUE_TYPE(sortOption)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(QString id READ id)
public:
    QString label;
    QString value;

    // `value` when not empty (untrimmed), else `label`.
    QString id() const { return value.isEmpty() ? label : value; }
    QUORLIN_RECORD_DECODING(SortOption)
    friend bool operator==(const SortOption &a, const SortOption &b);
};
size_t qHash(const SortOption &v, size_t seed = 0) noexcept;

// The choices offered for filtering. Default construction gives four empty lists, which is also
// what ChannelsData holds when its filters could not be decoded.
struct FilterPresets
{
    Q_GADGET
    QML_VALUE_TYPE(filterPresets)
    Q_PROPERTY(QStringList genres MEMBER genres)
    Q_PROPERTY(QStringList years MEMBER years)
    Q_PROPERTY(QStringList regions MEMBER regions)
    Q_PROPERTY(QVariantList sorts READ sortsList)
public:
    QStringList genres;
    QStringList years;
    QStringList regions;
    QList<SortOption> sorts;

    QVariantList sortsList() const { return quorlin::toVariantList(sorts); }
    QUORLIN_RECORD_DECODING(FilterPresets)
};

struct ChannelsData
{
    Q_GADGET
    QML_VALUE_TYPE(channelsData)
    Q_PROPERTY(QVariantList channels READ channelsList)
    Q_PROPERTY(FilterPresets filters READ filtersValue)
public:
    QList<TvChannel> channels;
    FilterPresets filters;

    QVariantList channelsList() const { return quorlin::toVariantList(channels); }
    // Returns a copy, and the property has no setter, so a change made in QML does not reach this
    // record.
    FilterPresets filtersValue() const { return filters; }
    QUORLIN_RECORD_DECODING(ChannelsData)
};

// One page of film cards with its paging numbers. The lower bounds noted below are applied by
// readFields() only; the fields are public and writable from QML, so code that sets them must keep
// the bounds itself.
struct FilmPageData
{
    Q_GADGET
    QML_VALUE_TYPE(filmPageData)
    Q_PROPERTY(QVariantList items READ itemsList)
    Q_PROPERTY(qint64 total MEMBER total)
    Q_PROPERTY(qint64 page MEMBER page)
    Q_PROPERTY(qint64 pageSize MEMBER pageSize)
    Q_PROPERTY(qint64 totalPages MEMBER totalPages)
public:
    QList<FilmCard> items;
    // Has no lower bound, unlike the three numbers below: it holds whatever was decoded, or 0 by
    // default.
    qint64 total = 0;
    qint64 page = 1;       // at least 1
    qint64 pageSize = 20;  // at least 1
    qint64 totalPages = 1; // at least 1

    QVariantList itemsList() const { return quorlin::toVariantList(items); }
    QUORLIN_RECORD_DECODING(FilmPageData)
};
