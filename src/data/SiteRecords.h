#pragma once
// The resource-site records: sites, their items, matches, episodes, details and playable
// addresses; and what the player and the detail screen are asked to show.

#include "CatalogRecords.h"

// Equality and qHash are declared as a pair so that the type can serve as a key in QSet and QHash.
// Values that compare equal must hash equally, so a field added to one needs checking against the
// other.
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
    // C++ code works on this typed list. QML sees only the converted copy, so changing that copy
    // in QML leaves this list as it was.
    QList<VodSourceInfo> sources;
    QString selectedKey;

    // The conversion runs at every read of the property. QML that loops over the entries should
    // read the property once and keep the result, not read it again for each index.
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
    // A numeric id, 0 until set. It is a separate value from doubanId, which is text, so the two
    // can't stand in for each other.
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
    // Kept as text, like the year, so it can hold a value that is no number. Comparing two scores
    // as strings gives text order, where "10" comes before "9.5"; convert them before ranking.
    QString score;
    qint64 total = 0;
    QString blurb;
    QStringList tags;
    QString vodClass;

    // Invokable so that QML can turn a site item into the FilmCard type, which is what
    // PlaybackRequest and the card overload of DetailTarget::film take.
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
    // Pages count from 1. With the defaults the record reads as a single empty page: page equals
    // pagecount, so a test for further pages such as page < pagecount is false before any result
    // has arrived.
    qint64 page = 1;
    qint64 pagecount = 1;
    qint64 limit = 24;
    qint64 total = 0;

    QVariantList itemsList() const { return quorlin::toVariantList(list); }
    QUORLIN_RECORD_DECODING(VodSearchData)
};

// Ties an item to the site it lives on. An item id alone doesn't name a site, so id() joins both
// parts: site key "abc" with item 42 gives "abc:42".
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
    // Also 0 when matchOfHistory meets a stored id that is not a valid number, so 0 can mean that
    // no usable item id is known.
    qint64 vodId = 0;
    QString vodName;
    // Stays empty for matches built from watch history, because matchOfHistory does not set it.
    // Readers must accept an empty value.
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
    // Order matters once this type of list goes into a PlaybackRequest: activeSourceIndex refers
    // to positions in it, and the helper in SourceRules plays the first entry.
    QList<VodMatchResult> matches;

    QVariantList matchesList() const { return quorlin::toVariantList(matches); }
    QUORLIN_RECORD_DECODING(VodMatchData)
};

// Neither the name nor the address identifies an episode alone, so id() joins them. Two entries
// both named "1" with different addresses keep distinct ids, while entries equal in both fields
// share one id.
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

// Much the same fields as VodDramaItem, without doubanId, time and total but with the episode
// list. It declares no equality or hash, so unlike the item it can't be compared or used as a hash
// key as it stands.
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
    // List position is what the player uses: PlaybackRequest::episodeIndex counts from 0 in a list
    // of this type, so reordering or filtering it changes which episode an index means.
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
    // A default request still gets its own identifier, so two default-made requests are not equal
    // even though their other fields match.
    PlaybackRequest();
    // Arguments are taken by value so that callers can move whole lists in. Prefer the
    // playbackRequest helper in SourceRules, which brings the episode index and start position
    // into range before calling this.
    PlaybackRequest(FilmCard film, QList<VodMatchResult> matches, qint64 activeSourceIndex,
                    QList<VodEpisode> episodes, qint64 episodeIndex, double startPositionSeconds,
                    QList<FilmCard> related);

    FilmCard film;
    QList<VodMatchResult> matches;
    // Index into matches, from 0. It stays writable, so code that shortens or reorders matches
    // must adjust it too.
    qint64 activeSourceIndex = 0;
    QList<VodEpisode> episodes;
    // Index into episodes, from 0, whereas shown labels count from 1: index 0 is labelled as
    // episode 1. It is also 0 when the list is empty, so check the list before using it.
    qint64 episodeIndex = 0;
    double startPositionSeconds = 0;
    QList<FilmCard> related;

    // Exposed to QML without a setter. A copy whose episodeIndex or other fields are then changed
    // keeps the same identifier as its source.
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
    // The numbers are explicit and the enum is registered with the meta-object system, so QML can
    // refer to the cases by name.
    enum class Kind { Film = 0, Vod = 1 };
    Q_ENUM(Kind)

    Kind kind = Kind::Film;
    // film payload
    qint64 id = 0;
    QString doubanId;
    QString title;
    // vod payload
    VodSourceInfo source;
    // Both payloads exist in every target, whichever case it is. Check kind before reading,
    // because the fields of the other case may just hold their defaults.
    VodDramaItem item;

    // Use these factories rather than setting fields one by one, so that kind and the payload it
    // selects are set together.
    static DetailTarget film(qint64 id, QString doubanId, QString title);
    static DetailTarget film(const FilmCard &card);
    static DetailTarget vod(VodSourceInfo source, VodDramaItem item);

    // The card the catalogue detail of the target is looked up by: a film's id, Douban id and
    // title; an item's card (VodDramaItem::toFilmCard: id 0, its Douban id and its name).
    FilmCard lookupCard() const;

    bool isFilm() const { return kind == Kind::Film; }
    bool isVod() const { return kind == Kind::Vod; }
    friend bool operator==(const DetailTarget &a, const DetailTarget &b);
};
// Equality ignores the payload of the other case, so the hash must ignore it as well. Two film
// targets with the same id, doubanId and title but different items are equal and need the same
// hash.
size_t qHash(const DetailTarget &v, size_t seed = 0) noexcept;

// Turns a synopsis that may hold HTML into plain text.
QString cleanHTMLBlurb(const QString &html);
