#pragma once
// The records of the content service's interface and of the client's own library.
//
// Every record is a plain value: copied freely, safe on any thread. Each one
// - decodes leniently from one JSON value with `static std::optional<T> decode(const QJsonValue &)`,
//   which fails only when the value is not a JSON object (see LenientJson.h for the rules);
// - is a Q_GADGET registered as a QML value type: its fields are properties of the same name.
//   Lists of records are exposed to QML as QVariantList properties of the field's name (through
//   RecordsQml.h); an optional record as `hasX` plus `x` (an undefined QVariant when absent).
//
// Keys are the field names in snake case, except the camel-case "subName", "picSlide" and
// "doubanId" of the resource-site item and detail ("vod_class" stays snake case).
//
// Only the stored records (`MemberProfile`, `WatchHistoryItem`, `FavoriteItem`) are written:
// `encode()` gives std::nullopt when a real field is not finite, so the store keeps its old value.
// The request bodies of the client's calls are built by the client next to the calls.
//
// Text equality in every `operator==` is Unicode canonical equivalence (TextRules.h), and
// `qHash` agrees with it. Texts from the server are plain text; views never show them as rich
// text.

#include "LenientJson.h"
#include "RecordsQml.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

// Decoding entry points of every record: from a QJsonValue (stored records, tests) and from a
// FastValue (answer bodies); both read the same fields by the same rules (`readFields`).
#define QUORLIN_RECORD_DECODING(Type)                                                          \
    template <typename Reader>                                                                 \
    static Type readFields(const Reader &r);                                                   \
    static Type fromObject(const QJsonObject &object);                                         \
    static std::optional<Type> decode(const QJsonValue &value)                                 \
    {                                                                                          \
        return quorlin::json::decodeRecord<Type>(value);                                       \
    }                                                                                          \
    static std::optional<Type> decode(const quorlin::json::FastValue &value);

// ---------------------------------------------------------------------------------------------
// Envelope

// The payload of answers whose payload the client does not read. Decodes from every JSON value.
struct EmptyPayload
{
    static std::optional<EmptyPayload> decode(const QJsonValue &) { return EmptyPayload{}; }
    static std::optional<EmptyPayload> decode(const quorlin::json::FastValue &)
    {
        return EmptyPayload{};
    }
};

template <typename T>
struct ApiEnvelope
{
    qint64 code = 200;
    QString msg;
    QString message;
    std::optional<T> data;

    // `msg` when not empty, else `message` when not empty, else "请求失败 (<code>)".
    QString errorText() const
    {
        if (!msg.isEmpty())
            return msg;
        if (!message.isEmpty())
            return message;
        return QStringLiteral("请求失败 (") + QString::number(code) + QLatin1Char(')');
    }

    template <typename Reader>
    static ApiEnvelope readFields(const Reader &r)
    {
        ApiEnvelope e;
        e.code = r.decodeInt(QLatin1StringView("code"), 200);
        e.msg = r.decodeString(QLatin1StringView("msg"));
        e.message = r.decodeString(QLatin1StringView("message"));
        e.data = r.template decodeNested<T>(QLatin1StringView("data"));
        return e;
    }

    static std::optional<ApiEnvelope> decode(const QJsonValue &value)
    {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject object = value.toObject();
        return readFields(quorlin::json::KeyedReader(object));
    }

    static std::optional<ApiEnvelope> decode(const quorlin::json::FastValue &value)
    {
        if (!value.isObject())
            return std::nullopt;
        return readFields(quorlin::json::FastReader(value));
    }

    // An answer body. Fails when it is not valid JSON or its top level is not an object.
    static std::optional<ApiEnvelope> decode(const QByteArray &body)
    {
        const std::optional<quorlin::json::FastDocument> doc =
            quorlin::json::FastDocument::parse(body);
        if (!doc)
            return std::nullopt;
        return decode(doc->root());
    }
};

namespace quorlin::json {
// Parses a body with QJsonDocument; std::nullopt unless it is valid JSON with an object at the
// top (for stored values; answers go through ApiEnvelope::decode).
std::optional<QJsonObject> parseObject(const QByteArray &body);
} // namespace quorlin::json

// ---------------------------------------------------------------------------------------------
// Catalogue records

struct FilmCard
{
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
    qint64 id = 0;
    QString doubanId;
    QString title;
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
    QString kind = QStringLiteral("genre");

    QUORLIN_RECORD_DECODING(TvSubCategory)
    friend bool operator==(const TvSubCategory &a, const TvSubCategory &b);
};
size_t qHash(const TvSubCategory &v, size_t seed = 0) noexcept;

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
    QString layout = QStringLiteral("poster");
    QString channel;
    QList<FilmCard> items;

    QVariantList itemsList() const { return quorlin::toVariantList(items); }
    QUORLIN_RECORD_DECODING(TvShelf)
    friend bool operator==(const TvShelf &a, const TvShelf &b);
};
size_t qHash(const TvShelf &v, size_t seed = 0) noexcept;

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
    FilterPresets filtersValue() const { return filters; }
    QUORLIN_RECORD_DECODING(ChannelsData)
};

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
    qint64 total = 0;
    qint64 page = 1;       // at least 1
    qint64 pageSize = 20;  // at least 1
    qint64 totalPages = 1; // at least 1

    QVariantList itemsList() const { return quorlin::toVariantList(items); }
    QUORLIN_RECORD_DECODING(FilmPageData)
};

// ---------------------------------------------------------------------------------------------
// Resource-site records

struct VodSourceInfo
{
    Q_GADGET
    QML_VALUE_TYPE(vodSourceInfo)
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(qint64 priority MEMBER priority)
    Q_PROPERTY(qint64 sortOrder MEMBER sortOrder)
    Q_PROPERTY(QString type MEMBER type)
public:
    QString key;
    QString name;
    qint64 priority = 0;
    qint64 sortOrder = 0;
    QString type;

    // Identity in lists.
    const QString &id() const { return key; }
    QUORLIN_RECORD_DECODING(VodSourceInfo)
    friend bool operator==(const VodSourceInfo &a, const VodSourceInfo &b);
};
size_t qHash(const VodSourceInfo &v, size_t seed = 0) noexcept;

struct VodSourcesData
{
    Q_GADGET
    QML_VALUE_TYPE(vodSourcesData)
    Q_PROPERTY(QVariantList sources READ sourcesList)
    Q_PROPERTY(QString selectedKey MEMBER selectedKey)
public:
    QList<VodSourceInfo> sources;
    QString selectedKey;

    QVariantList sourcesList() const { return quorlin::toVariantList(sources); }
    QUORLIN_RECORD_DECODING(VodSourcesData)
};

struct VodDramaItem
{
    Q_GADGET
    QML_VALUE_TYPE(vodDramaItem)
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString subName MEMBER subName)
    Q_PROPERTY(QString pic MEMBER pic)
    Q_PROPERTY(QString picSlide MEMBER picSlide)
    Q_PROPERTY(QString doubanId MEMBER doubanId)
    Q_PROPERTY(QString remarks MEMBER remarks)
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(QString time MEMBER time)
    Q_PROPERTY(QString actor MEMBER actor)
    Q_PROPERTY(QString director MEMBER director)
    Q_PROPERTY(QString area MEMBER area)
    Q_PROPERTY(QString year MEMBER year)
    Q_PROPERTY(QString score MEMBER score)
    Q_PROPERTY(qint64 total MEMBER total)
    Q_PROPERTY(QString blurb MEMBER blurb)
    Q_PROPERTY(QStringList tags MEMBER tags)
    Q_PROPERTY(QString vodClass MEMBER vodClass)
public:
    qint64 id = 0;
    QString name;
    QString subName;
    QString pic;
    QString picSlide;
    QString doubanId;
    QString remarks;
    QString type;
    QString time;
    QString actor;
    QString director;
    QString area;
    QString year;
    QString score;
    qint64 total = 0;
    QString blurb;
    QStringList tags;
    QString vodClass;

    Q_INVOKABLE FilmCard toFilmCard() const;
    QUORLIN_RECORD_DECODING(VodDramaItem)
    friend bool operator==(const VodDramaItem &a, const VodDramaItem &b);
};
size_t qHash(const VodDramaItem &v, size_t seed = 0) noexcept;

struct VodSearchData
{
    Q_GADGET
    QML_VALUE_TYPE(vodSearchData)
    Q_PROPERTY(QVariantList list READ itemsList)
    Q_PROPERTY(qint64 page MEMBER page)
    Q_PROPERTY(qint64 pagecount MEMBER pagecount)
    Q_PROPERTY(qint64 limit MEMBER limit)
    Q_PROPERTY(qint64 total MEMBER total)
public:
    QList<VodDramaItem> list;
    qint64 page = 1;
    qint64 pagecount = 1;
    qint64 limit = 24;
    qint64 total = 0;

    QVariantList itemsList() const { return quorlin::toVariantList(list); }
    QUORLIN_RECORD_DECODING(VodSearchData)
};

struct VodMatchResult
{
    Q_GADGET
    QML_VALUE_TYPE(vodMatchResult)
    Q_PROPERTY(QString sourceKey MEMBER sourceKey)
    Q_PROPERTY(QString sourceName MEMBER sourceName)
    Q_PROPERTY(qint64 vodId MEMBER vodId)
    Q_PROPERTY(QString vodName MEMBER vodName)
    Q_PROPERTY(QString matchConfidence MEMBER matchConfidence)
    Q_PROPERTY(QString id READ id)
public:
    QString sourceKey;
    QString sourceName;
    qint64 vodId = 0;
    QString vodName;
    QString matchConfidence;

    // "<sourceKey>:<vodId>".
    QString id() const;
    QUORLIN_RECORD_DECODING(VodMatchResult)
    friend bool operator==(const VodMatchResult &a, const VodMatchResult &b);
};
size_t qHash(const VodMatchResult &v, size_t seed = 0) noexcept;

struct VodMatchData
{
    Q_GADGET
    QML_VALUE_TYPE(vodMatchData)
    Q_PROPERTY(bool cached MEMBER cached)
    Q_PROPERTY(QVariantList matches READ matchesList)
public:
    bool cached = false;
    QList<VodMatchResult> matches;

    QVariantList matchesList() const { return quorlin::toVariantList(matches); }
    QUORLIN_RECORD_DECODING(VodMatchData)
};

struct VodEpisode
{
    Q_GADGET
    QML_VALUE_TYPE(vodEpisode)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(QString id READ id)
public:
    QString name;
    QString url;

    // "<name>::<url>".
    QString id() const { return name + QStringLiteral("::") + url; }
    QUORLIN_RECORD_DECODING(VodEpisode)
    friend bool operator==(const VodEpisode &a, const VodEpisode &b);
};
size_t qHash(const VodEpisode &v, size_t seed = 0) noexcept;

struct VodDetailData
{
    Q_GADGET
    QML_VALUE_TYPE(vodDetailData)
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString subName MEMBER subName)
    Q_PROPERTY(QString pic MEMBER pic)
    Q_PROPERTY(QString picSlide MEMBER picSlide)
    Q_PROPERTY(QString remarks MEMBER remarks)
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(QString actor MEMBER actor)
    Q_PROPERTY(QString director MEMBER director)
    Q_PROPERTY(QString area MEMBER area)
    Q_PROPERTY(QString year MEMBER year)
    Q_PROPERTY(QString score MEMBER score)
    Q_PROPERTY(QString blurb MEMBER blurb)
    Q_PROPERTY(QStringList tags MEMBER tags)
    Q_PROPERTY(QString vodClass MEMBER vodClass)
    Q_PROPERTY(QVariantList episodes READ episodesList)
public:
    qint64 id = 0;
    QString name;
    QString subName;
    QString pic;
    QString picSlide;
    QString remarks;
    QString type;
    QString actor;
    QString director;
    QString area;
    QString year;
    QString score;
    QString blurb;
    QStringList tags;
    QString vodClass;
    QList<VodEpisode> episodes;

    QVariantList episodesList() const { return quorlin::toVariantList(episodes); }
    QUORLIN_RECORD_DECODING(VodDetailData)
};

struct VodParseData
{
    Q_GADGET
    QML_VALUE_TYPE(vodParseData)
    Q_PROPERTY(QString playUrl MEMBER playUrl)
    Q_PROPERTY(QString proxyUrl MEMBER proxyUrl)
public:
    QString playUrl;
    QString proxyUrl;

    QUORLIN_RECORD_DECODING(VodParseData)
};

// What the player is asked to play. Each creation draws a new random identifier, and equality
// compares it first: two requests are equal only when one is a copy of the other.
struct PlaybackRequest
{
    Q_GADGET
    QML_VALUE_TYPE(playbackRequest)
    Q_PROPERTY(QUuid id READ uuid)
    Q_PROPERTY(QString idText READ idText)
    Q_PROPERTY(FilmCard film MEMBER film)
    Q_PROPERTY(QVariantList matches READ matchesList)
    Q_PROPERTY(qint64 activeSourceIndex MEMBER activeSourceIndex)
    Q_PROPERTY(QVariantList episodes READ episodesList)
    Q_PROPERTY(qint64 episodeIndex MEMBER episodeIndex)
    Q_PROPERTY(double startPositionSeconds MEMBER startPositionSeconds)
    Q_PROPERTY(QVariantList related READ relatedList)
public:
    PlaybackRequest();
    PlaybackRequest(FilmCard film, QList<VodMatchResult> matches, qint64 activeSourceIndex,
                    QList<VodEpisode> episodes, qint64 episodeIndex, double startPositionSeconds,
                    QList<FilmCard> related);

    FilmCard film;
    QList<VodMatchResult> matches;
    qint64 activeSourceIndex = 0;
    QList<VodEpisode> episodes;
    qint64 episodeIndex = 0;
    double startPositionSeconds = 0;
    QList<FilmCard> related;

    const QUuid &uuid() const { return m_id; }
    QString idText() const { return m_id.toString(QUuid::WithoutBraces); }
    QVariantList matchesList() const { return quorlin::toVariantList(matches); }
    QVariantList episodesList() const { return quorlin::toVariantList(episodes); }
    QVariantList relatedList() const { return quorlin::toVariantList(related); }

    friend bool operator==(const PlaybackRequest &a, const PlaybackRequest &b);

private:
    QUuid m_id; // set once by creation, never changed
};
size_t qHash(const PlaybackRequest &v, size_t seed = 0) noexcept;

// What a detail screen shows: a catalogue title (`film`: id, doubanId, title) or an item found
// on a resource site (`vod`: source, item). Equal when the case and that case's payload are equal.
struct DetailTarget
{
    Q_GADGET
    QML_VALUE_TYPE(detailTarget)
    Q_PROPERTY(Kind kind MEMBER kind)
    Q_PROPERTY(bool isFilm READ isFilm)
    Q_PROPERTY(bool isVod READ isVod)
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString doubanId MEMBER doubanId)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(VodSourceInfo source MEMBER source)
    Q_PROPERTY(VodDramaItem item MEMBER item)
public:
    enum class Kind { Film = 0, Vod = 1 };
    Q_ENUM(Kind)

    Kind kind = Kind::Film;
    // film payload
    qint64 id = 0;
    QString doubanId;
    QString title;
    // vod payload
    VodSourceInfo source;
    VodDramaItem item;

    static DetailTarget film(qint64 id, QString doubanId, QString title);
    static DetailTarget film(const FilmCard &card);
    static DetailTarget vod(VodSourceInfo source, VodDramaItem item);

    bool isFilm() const { return kind == Kind::Film; }
    bool isVod() const { return kind == Kind::Vod; }
    friend bool operator==(const DetailTarget &a, const DetailTarget &b);
};
size_t qHash(const DetailTarget &v, size_t seed = 0) noexcept;

// Turns a synopsis that may hold HTML into plain text.
QString cleanHTMLBlurb(const QString &html);

// ---------------------------------------------------------------------------------------------
// Member, watch-history, favourite and update records

struct MemberProfile
{
    Q_GADGET
    QML_VALUE_TYPE(memberProfile)
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString email MEMBER email)
    Q_PROPERTY(QString nickname MEMBER nickname)
    Q_PROPERTY(QString avatarUrl MEMBER avatarUrl)
    Q_PROPERTY(qint64 vipLevel MEMBER vipLevel)
    Q_PROPERTY(bool isVip MEMBER isVip)
    Q_PROPERTY(QString vipExpiresAt MEMBER vipExpiresAt)
public:
    qint64 id = 0;
    QString email;
    QString nickname;
    QString avatarUrl;
    qint64 vipLevel = 0;
    bool isVip = false;
    QString vipExpiresAt;

    QUORLIN_RECORD_DECODING(MemberProfile)
    std::optional<QJsonObject> encode() const;
    friend bool operator==(const MemberProfile &a, const MemberProfile &b);
};
size_t qHash(const MemberProfile &v, size_t seed = 0) noexcept;

struct PasswordLoginData
{
    Q_GADGET
    QML_VALUE_TYPE(passwordLoginData)
    Q_PROPERTY(QString token MEMBER token)
    Q_PROPERTY(bool hasMember READ hasMember)
    Q_PROPERTY(QVariant member READ memberValue)
public:
    QString token;
    std::optional<MemberProfile> member;

    bool hasMember() const { return member.has_value(); }
    QVariant memberValue() const { return quorlin::toVariant(member); }
    QUORLIN_RECORD_DECODING(PasswordLoginData)
};

struct WatchHistoryItem
{
    Q_GADGET
    QML_VALUE_TYPE(watchHistoryItem)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(qint64 serverId MEMBER serverId)
    Q_PROPERTY(qint64 contentId MEMBER contentId)
    Q_PROPERTY(QString vodId MEMBER vodId)
    Q_PROPERTY(QString sourceKey MEMBER sourceKey)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString cover MEMBER cover)
    Q_PROPERTY(qint64 episode MEMBER episode)
    Q_PROPERTY(QString episodeLabel MEMBER episodeLabel)
    Q_PROPERTY(QString sourceName MEMBER sourceName)
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(double progress MEMBER progress)
    Q_PROPERTY(double duration MEMBER duration)
    Q_PROPERTY(qint64 percent MEMBER percent)
    Q_PROPERTY(qint64 remainingMinutes MEMBER remainingMinutes)
    Q_PROPERTY(qint64 timestamp MEMBER timestamp)
    Q_PROPERTY(QString dedupeKey READ dedupeKey)
    Q_PROPERTY(qint64 computedPercent READ computedPercent)
public:
    QString id;
    qint64 serverId = 0;
    qint64 contentId = 0;
    QString vodId;
    QString sourceKey;
    QString title;
    QString cover;
    qint64 episode = 0;
    QString episodeLabel;
    QString sourceName;
    QString url;
    double progress = 0;
    double duration = 0;
    qint64 percent = 0;
    qint64 remainingMinutes = 0;
    qint64 timestamp = 0;

    // "cid:<contentId>" when contentId > 0; else "t:<title trimmed, lower-cased>" when that is
    // not empty; else "v:<sourceKey>:<vodId>".
    QString dedupeKey() const;
    // Watched share from 0 to 100.
    qint64 computedPercent() const;

    // An empty decoded id is replaced by "<contentId>-<sourceKey>-<vodId>-<title>".
    QUORLIN_RECORD_DECODING(WatchHistoryItem)
    // std::nullopt when progress or duration is not finite.
    std::optional<QJsonObject> encode() const;
    friend bool operator==(const WatchHistoryItem &a, const WatchHistoryItem &b);
};
size_t qHash(const WatchHistoryItem &v, size_t seed = 0) noexcept;

// `itemsStatus` (not a JSON key) tells whether "items" was present and decoded completely, so the
// caller can keep its local list when the server's list is missing or broken.
struct HistoryListData
{
    Q_GADGET
    QML_VALUE_TYPE(historyListData)
    Q_PROPERTY(QVariantList items READ itemsList)
public:
    QList<WatchHistoryItem> items;
    quorlin::json::ListStatus itemsStatus = quorlin::json::ListStatus::Absent;

    QVariantList itemsList() const { return quorlin::toVariantList(items); }
    QUORLIN_RECORD_DECODING(HistoryListData)
};

struct FavoriteItem
{
    Q_GADGET
    QML_VALUE_TYPE(favoriteItem)
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(qint64 contentId MEMBER contentId)
    Q_PROPERTY(QString doubanId MEMBER doubanId)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString cover MEMBER cover)
    Q_PROPERTY(QString rate MEMBER rate)
    Q_PROPERTY(QString year MEMBER year)
    Q_PROPERTY(QString mediaType MEMBER mediaType)
    Q_PROPERTY(qint64 createdAt MEMBER createdAt)
    Q_PROPERTY(QString stableId READ stableId)
public:
    qint64 id = 0;
    qint64 contentId = 0;
    QString doubanId;
    QString title;
    QString cover;
    QString rate;
    QString year;
    QString mediaType;
    qint64 createdAt = 0;

    // "cid:<contentId>" when contentId >= 1, else "<doubanId>:<title>".
    QString stableId() const;
    Q_INVOKABLE FilmCard toFilmCard() const;

    QUORLIN_RECORD_DECODING(FavoriteItem)
    std::optional<QJsonObject> encode() const;
    friend bool operator==(const FavoriteItem &a, const FavoriteItem &b);
};
size_t qHash(const FavoriteItem &v, size_t seed = 0) noexcept;

// See HistoryListData for `itemsStatus`.
struct FavoriteListData
{
    Q_GADGET
    QML_VALUE_TYPE(favoriteListData)
    Q_PROPERTY(QVariantList items READ itemsList)
    Q_PROPERTY(qint64 total MEMBER total)
public:
    QList<FavoriteItem> items;
    qint64 total = 0;
    quorlin::json::ListStatus itemsStatus = quorlin::json::ListStatus::Absent;

    QVariantList itemsList() const { return quorlin::toVariantList(items); }
    QUORLIN_RECORD_DECODING(FavoriteListData)
};

struct FavoriteToggleData
{
    Q_GADGET
    QML_VALUE_TYPE(favoriteToggleData)
    Q_PROPERTY(bool favorited MEMBER favorited)
    Q_PROPERTY(bool hasItem READ hasItem)
    Q_PROPERTY(QVariant item READ itemValue)
public:
    bool favorited = false;
    std::optional<FavoriteItem> item;

    bool hasItem() const { return item.has_value(); }
    QVariant itemValue() const { return quorlin::toVariant(item); }
    QUORLIN_RECORD_DECODING(FavoriteToggleData)
};

struct AppUpdateInfo
{
    Q_GADGET
    QML_VALUE_TYPE(appUpdateInfo)
    Q_PROPERTY(QString platform MEMBER platform)
    Q_PROPERTY(bool enabled MEMBER enabled)
    Q_PROPERTY(qint64 versionCode MEMBER versionCode)
    Q_PROPERTY(QString versionName MEMBER versionName)
    Q_PROPERTY(qint64 minSupportedCode MEMBER minSupportedCode)
    Q_PROPERTY(bool forceUpdate MEMBER forceUpdate)
    Q_PROPERTY(QString apkFile MEMBER apkFile)
    Q_PROPERTY(QString apkUrl MEMBER apkUrl)
    Q_PROPERTY(QString downloadUrl MEMBER downloadUrl)
    Q_PROPERTY(QString sha256 MEMBER sha256)
    Q_PROPERTY(qint64 fileSize MEMBER fileSize)
    Q_PROPERTY(QString changelog MEMBER changelog)
    Q_PROPERTY(QString updatedAt MEMBER updatedAt)
public:
    QString platform;
    bool enabled = false;
    qint64 versionCode = 0;
    QString versionName;
    qint64 minSupportedCode = 0;
    bool forceUpdate = false;
    QString apkFile;
    QString apkUrl;
    QString downloadUrl;
    QString sha256;
    qint64 fileSize = 0;
    QString changelog;
    QString updatedAt;

    QUORLIN_RECORD_DECODING(AppUpdateInfo)
};

// ---------------------------------------------------------------------------------------------
// Home feed and film detail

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
    std::optional<WatchHistoryItem> watchHistory;

    QVariantList vodMatchesList() const { return quorlin::toVariantList(vodMatches); }
    QVariantList relatedList() const { return quorlin::toVariantList(related); }
    bool hasWatchHistory() const { return watchHistory.has_value(); }
    QVariant watchHistoryValue() const { return quorlin::toVariant(watchHistory); }
    QUORLIN_RECORD_DECODING(FilmDetailData)
};
