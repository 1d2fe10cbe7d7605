/*
 * Plain value records that carry the member's data between JSON, C++ and QML. Each declares its
 * decoding through QUORLIN_RECORD_DECODING, and the ones that also have to be written back as JSON
 * add encode(). QML reads the fields through MEMBER properties, while optional parts and lists go
 * through READ methods that wrap them in a QVariant or QVariantList. The two list answers also
 * carry a status that only C++ sees, which decides whether the decoded list may replace the local
 * one.
 */
#pragma once
// The member's records: profile, login answer, watch history, favourites; and the client
// version record.

#include "CatalogRecords.h"

struct MemberProfile
{
    // Q_GADGET ends in a private section, so the "public:" after the properties is needed even in
    // a struct. A gadget has no signals either: changing a field here notifies no binding by
    // itself.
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
    // The numbers and flags need their initialisers: a default-made record would otherwise hold
    // indeterminate values, which operator== and qHash would then read.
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
// Equal profiles must give equal hashes, or QHash and QSet lookups miss. A field that operator==
// ignores must therefore not enter the hash.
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
    // Empty when there is no profile, which differs from a profile whose fields all have their
    // defaults; hasMember() lets QML tell the two apart.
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
    // Decides the form of dedupeKey(): 42 gives "cid:42" whatever the title or source, while 0
    // with the title " Night Train " gives "t:night train". Entries from different sources can
    // thus share one key.
    qint64 contentId = 0;
    QString vodId;
    QString sourceKey;
    QString title;
    QString cover;
    qint64 episode = 0;
    QString episodeLabel;
    QString sourceName;
    QString url;
    // JSON has no NaN or infinity, which is why encode() can fail on this field and on duration.
    double progress = 0;
    double duration = 0;
    // A stored value, separate from computedPercent(); setting progress or duration does not
    // update it.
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
    // Starts as Absent, so a record that was never filled is not mistaken for an empty server
    // list, which would clear the local one.
    quorlin::json::ListStatus itemsStatus = quorlin::json::ListStatus::Absent;

    // Converts the whole list on every read, so QML code that loops over it should keep the result
    // in a variable first.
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
    // Picks the form of stableId(): 5 gives "cid:5", while 0 with Douban id "12" and title "Dune"
    // gives "12:Dune". Changing it can change the item's identity.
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
    // Invokable so that QML can get a card from a stored favourite; it is const and leaves the
    // favourite as it is.
    Q_INVOKABLE FilmCard toFilmCard() const;
    // The favourite of a title: its id as the content id, its Douban id, title, rate, year and
    // media type, and its poster as the cover (its backdrop when it has no poster); id 0 and no
    // creation time.
    static FavoriteItem ofFilm(const FilmCard &film);

    QUORLIN_RECORD_DECODING(FavoriteItem)
    std::optional<QJsonObject> encode() const;
    friend bool operator==(const FavoriteItem &a, const FavoriteItem &b);
};
// Must stay in step with operator==, as for MemberProfile.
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
    // Held apart from items and not derived from its size, so the two can differ.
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
    // Optional independently of favorited: check hasItem() rather than infer from the flag that an
    // item is there.
    std::optional<FavoriteItem> item;

    bool hasItem() const { return item.has_value(); }
    QVariant itemValue() const { return quorlin::toVariant(item); }
    QUORLIN_RECORD_DECODING(FavoriteToggleData)
};

// Has no encode(), equality or hash: it is only decoded and read.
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
    // Nothing in this record combines this with versionCode, enabled or forceUpdate; the reader
    // has to weigh them together.
    qint64 minSupportedCode = 0;
    bool forceUpdate = false;
    QString apkFile;
    QString apkUrl;
    QString downloadUrl;
    QString sha256;
    qint64 fileSize = 0;
    QString changelog;
    // Kept as text, so comparing two values compares strings and not points in time.
    QString updatedAt;

    QUORLIN_RECORD_DECODING(AppUpdateInfo)
};
