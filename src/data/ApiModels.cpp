/*
 * Fills the client's catalogue, resource-site, playback, member, history and favourites records
 * from JSON, and gives many of them equality, hashing and conversions. Each decoded record has one
 * readFields template that names its JSON keys; the macro lines at the end instantiate it for two
 * readers, so a QJsonObject and a FastValue are read by the same code. Nested records and lists
 * are read through the same reader, which leads back into the decoding of the inner type. Equality
 * and hashing work on whole contents, with text going through textEquals and textHash, and the two
 * must cover matching fields. Separate key methods such as stableId and dedupeKey serve where only
 * identity counts. Conversions to FilmCard bring site items and favourites into the catalogue's
 * form, cleaning text where needed.
 */
#include "ApiModels.h"

#include "TextRules.h"

#include <QHashFunctions>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using quorlin::json::JsonWriter;
using quorlin::json::KeyedReader;
using quorlin::text::textEquals;
using quorlin::text::textHash;

namespace {

// Wraps the key without copying it, so the characters must outlive the view. The callers here pass
// string literals, which do.
inline QLatin1StringView K(const char *key) { return QLatin1StringView(key); }

// Hash combination in field order.
struct Hasher
{
    // Running hash. It starts as the caller's seed, and every add() folds one more value into it,
    // so the final value is read from here at the end of a chain.
    size_t seed;
    // Text is hashed with textHash because the records compare text with textEquals. Switching
    // only one of the two to the plain QString version could let equal records hash differently,
    // and hash containers would then miss them.
    Hasher &add(const QString &s) noexcept
    {
        seed = combine(textHash(s));
        return *this;
    }
    // In Qt 6 QStringList is QList<QString>, so this overload and the template below both fit. The
    // non-template one wins, which keeps list entries on textHash instead of QString's own qHash.
    Hasher &add(const QStringList &list) noexcept
    {
        // The length goes in first to mark where a list ends. Without it, genres ["a"] followed by
        // empty directors would feed the same sequence as empty genres followed by directors
        // ["a"].
        seed = combine(size_t(list.size()));
        for (const QString &s : list)
            add(s);
        return *this;
    }
    Hasher &add(qint64 v) noexcept
    {
        seed = combine(qHash(v));
        return *this;
    }
    // Separate from the qint64 overload so that a bool argument matches exactly. An argument of
    // another arithmetic type, such as size_t, would be ambiguous between the overloads and needs
    // a cast.
    Hasher &add(bool v) noexcept
    {
        seed = combine(qHash(v));
        return *this;
    }
    Hasher &add(double v) noexcept
    {
        // The two zeros compare equal as doubles, so both must give one hash; the test replaces
        // either of them with positive zero.
        seed = combine(qHash(v == 0.0 ? 0.0 : v)); // -0.0 == 0.0
        return *this;
    }
    template <typename T>
    Hasher &add(const QList<T> &list) noexcept
    {
        seed = combine(size_t(list.size()));
        // Each element is hashed from seed 0 by its own qHash and then folded in. The running seed
        // enters only through combine(), which also makes the order of the elements count.
        for (const T &item : list)
            seed = combine(qHash(item, 0));
        return *this;
    }
    // Returns the mixed value without storing it; the caller has to assign it to seed. Because the
    // old seed is shifted and added before the XOR, folding in a then b generally differs from b
    // then a.
    size_t combine(size_t h) const noexcept
    {
        return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
    }
};

// Compares entry by entry with textEquals, matching how Hasher treats string lists. Order and
// duplicates count: ["a","b"] and ["b","a"] differ.
bool textListEquals(const QStringList &a, const QStringList &b)
{
    // Must come before the loop, which uses a's length to index both lists.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!textEquals(a[i], b[i]))
            return false;
    return true;
}

// Keeps only the entries and drops the rest of the decoding result, so a caller cannot tell from
// the returned list how the decoding went.
template <typename R>
QStringList stringList(const R &r, const char *key)
{
    return r.decodeStringList(K(key)).items;
}

// List counterpart for records. It also drops the decoding status; HistoryListData and
// FavoriteListData call decodeList themselves because they keep it.
template <typename T, typename R>
QList<T> recordList(const R &r, const char *key)
{
    return r.template decodeList<T>(K(key)).items;
}

// Treats a zero rating as no rating. " 8.7 " gives "8.7", while "0" and " 0.0 " give an empty
// string. The test is on text, not on the number, so "0.00" comes back unchanged.
QString trimmedRate(const QString &rate)
{
    QString t = quorlin::text::trimmed(rate);
    if (t == QLatin1StringView("0") || t == QLatin1StringView("0.0"))
        return {};
    return t;
}

} // namespace

namespace quorlin::json {

std::optional<QJsonObject> parseObject(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

} // namespace quorlin::json

// ---------------------------------------------------------------------------------------------
// FilmCard and the catalogue records

QString FilmCard::stableId() const
{
    // Ids from 1 up identify the film alone: id 42 gives "id:42". Otherwise the key is built from
    // doubanId and title, as for cards from VodDramaItem::toFilmCard(), which sets the id to 0.
    // Changing a title then changes the key.
    if (id >= 1)
        return QStringLiteral("id:") + QString::number(id);
    return doubanId + QLatin1Char(':') + title;
}

// Decoding leaves `rate` as it was sent, and this gives the form without blanks or zero ratings.
// Code that reads the field directly still sees values such as "0.0".
QString FilmCard::cleanRate() const { return trimmedRate(rate); }

// The strings passed to K() are the JSON names and belong to the data format; renaming a C++
// member must not change them. Nothing here reports failure: the result is a card in every case,
// so required values have to be checked by the user of the card.
template <typename R>
FilmCard FilmCard::readFields(const R &r)
{
    FilmCard c;
    c.id = r.decodeInt64(K("id"));
    c.doubanId = r.decodeString(K("douban_id"));
    c.title = r.decodeString(K("title"));
    c.rate = r.decodeString(K("rate"));
    c.year = r.decodeString(K("year"));
    c.region = r.decodeString(K("region"));
    c.duration = r.decodeString(K("duration"));
    c.episodeInfo = r.decodeString(K("episode_info"));
    c.mediaType = r.decodeString(K("media_type"));
    c.genres = stringList(r, "genres");
    c.directors = stringList(r, "directors");
    c.actors = stringList(r, "actors");
    c.poster = r.decodeString(K("poster"));
    c.backdrop = r.decodeString(K("backdrop"));
    c.synopsis = r.decodeString(K("synopsis"));
    return c;
}

// Compares the full contents, not identity. Two cards with the same id but different rates are
// unequal although their stableId() is the same, so this suits change detection, while stableId()
// suits matching.
bool operator==(const FilmCard &a, const FilmCard &b)
{
    return a.id == b.id && textEquals(a.doubanId, b.doubanId) && textEquals(a.title, b.title)
        && textEquals(a.rate, b.rate) && textEquals(a.year, b.year)
        && textEquals(a.region, b.region) && textEquals(a.duration, b.duration)
        && textEquals(a.episodeInfo, b.episodeInfo) && textEquals(a.mediaType, b.mediaType)
        && textListEquals(a.genres, b.genres) && textListEquals(a.directors, b.directors)
        && textListEquals(a.actors, b.actors) && textEquals(a.poster, b.poster)
        && textEquals(a.backdrop, b.backdrop) && textEquals(a.synopsis, b.synopsis);
}

// Folds in the fields that operator== compares. A new field belongs in readFields, in operator==
// and here; hashing a field that equality ignores would break the rule that equal cards have equal
// hashes.
size_t qHash(const FilmCard &v, size_t seed) noexcept
{
    return Hasher{seed}
        .add(v.id).add(v.doubanId).add(v.title).add(v.rate).add(v.year).add(v.region)
        .add(v.duration).add(v.episodeInfo).add(v.mediaType).add(v.genres).add(v.directors)
        .add(v.actors).add(v.poster).add(v.backdrop).add(v.synopsis)
        .seed;
}

template <typename R>
TvSubCategory TvSubCategory::readFields(const R &r)
{
    TvSubCategory s;
    s.id = r.decodeInt64(K("id"));
    s.title = r.decodeString(K("title"));
    s.key = r.decodeString(K("key"));
    // "genre" is the fallback for a subcategory that does not state its kind.
    s.kind = r.decodeString(K("kind"), QStringLiteral("genre"));
    return s;
}

bool operator==(const TvSubCategory &a, const TvSubCategory &b)
{
    return a.id == b.id && textEquals(a.title, b.title) && textEquals(a.key, b.key)
        && textEquals(a.kind, b.kind);
}

size_t qHash(const TvSubCategory &v, size_t seed) noexcept
{
    return Hasher{seed}.add(v.id).add(v.title).add(v.key).add(v.kind).seed;
}

// The subcategories are full records of their own, read through the same reader type as the
// channel.
template <typename R>
TvChannel TvChannel::readFields(const R &r)
{
    TvChannel c;
    c.id = r.decodeInt64(K("id"));
    c.title = r.decodeString(K("title"));
    c.path = r.decodeString(K("path"));
    c.subCategories = recordList<TvSubCategory>(r, "sub_categories");
    return c;
}

bool operator==(const TvChannel &a, const TvChannel &b)
{
    // List equality calls TvSubCategory's operator== element by element, so a changed or reordered
    // subcategory makes the whole channel unequal.
    return a.id == b.id && textEquals(a.title, b.title) && textEquals(a.path, b.path)
        && a.subCategories == b.subCategories;
}

size_t qHash(const TvChannel &v, size_t seed) noexcept
{
    // The subcategories go through the template add(), which calls their own qHash; a field added
    // to that record's hash therefore reaches this one too.
    return Hasher{seed}.add(v.id).add(v.title).add(v.path).add(v.subCategories).seed;
}

template <typename R>
TvShelf TvShelf::readFields(const R &r)
{
    TvShelf s;
    s.id = r.decodeString(K("id"));
    s.title = r.decodeString(K("title"));
    // A shelf without a stated layout falls back to "poster".
    s.layout = r.decodeString(K("layout"), QStringLiteral("poster"));
    s.channel = r.decodeString(K("channel"));
    s.items = recordList<FilmCard>(r, "items");
    return s;
}

bool operator==(const TvShelf &a, const TvShelf &b)
{
    return textEquals(a.id, b.id) && textEquals(a.title, b.title)
        && textEquals(a.layout, b.layout) && textEquals(a.channel, b.channel)
        && a.items == b.items;
}

// Covers every card on the shelf with all its fields, so the cost grows with the shelf's contents.
size_t qHash(const TvShelf &v, size_t seed) noexcept
{
    return Hasher{seed}.add(v.id).add(v.title).add(v.layout).add(v.channel).add(v.items).seed;
}

template <typename R>
SortOption SortOption::readFields(const R &r)
{
    SortOption s;
    s.label = r.decodeString(K("label"));
    s.value = r.decodeString(K("value"));
    return s;
}

bool operator==(const SortOption &a, const SortOption &b)
{
    return textEquals(a.label, b.label) && textEquals(a.value, b.value);
}

size_t qHash(const SortOption &v, size_t seed) noexcept
{
    return Hasher{seed}.add(v.label).add(v.value).seed;
}

template <typename R>
FilterPresets FilterPresets::readFields(const R &r)
{
    FilterPresets f;
    f.genres = stringList(r, "genres");
    f.years = stringList(r, "years");
    f.regions = stringList(r, "regions");
    f.sorts = recordList<SortOption>(r, "sorts");
    return f;
}

template <typename R>
ChannelsData ChannelsData::readFields(const R &r)
{
    ChannelsData c;
    c.channels = recordList<TvChannel>(r, "channels");
    // A missing filter block becomes a default FilterPresets, so users of the record need no
    // presence test. They also cannot tell a missing block from an empty one.
    c.filters = r.template decodeNested<FilterPresets>(K("filters")).value_or(FilterPresets{});
    return c;
}

template <typename R>
FilmPageData FilmPageData::readFields(const R &r)
{
    FilmPageData p;
    p.items = recordList<FilmCard>(r, "items");
    p.total = r.decodeInt64(K("total"));
    // Page numbers and sizes are raised to at least 1, so code can divide by pageSize or count
    // pages from 1. A received page of 0 becomes 1 and a page_size of -5 becomes 1, while 20 is
    // only the fallback size. `total` is not adjusted.
    p.page = std::max<qint64>(1, r.decodeInt(K("page"), 1));
    p.pageSize = std::max<qint64>(1, r.decodeInt(K("page_size"), 20));
    p.totalPages = std::max<qint64>(1, r.decodeInt(K("total_pages"), 1));
    return p;
}

// ---------------------------------------------------------------------------------------------
// Resource-site records

template <typename R>
VodSourceInfo VodSourceInfo::readFields(const R &r)
{
    VodSourceInfo s;
    s.key = r.decodeString(K("key"));
    s.name = r.decodeString(K("name"));
    s.priority = r.decodeInt(K("priority"));
    s.sortOrder = r.decodeInt(K("sort_order"));
    s.type = r.decodeString(K("type"));
    return s;
}

// All five fields count, including priority and sortOrder, so a source that was merely reordered
// is no longer equal to its earlier state.
bool operator==(const VodSourceInfo &a, const VodSourceInfo &b)
{
    return textEquals(a.key, b.key) && textEquals(a.name, b.name) && a.priority == b.priority
        && a.sortOrder == b.sortOrder && textEquals(a.type, b.type);
}

size_t qHash(const VodSourceInfo &v, size_t seed) noexcept
{
    return Hasher{seed}.add(v.key).add(v.name).add(v.priority).add(v.sortOrder).add(v.type).seed;
}

template <typename R>
VodSourcesData VodSourcesData::readFields(const R &r)
{
    VodSourcesData d;
    d.sources = recordList<VodSourceInfo>(r, "sources");
    // Taken as sent and not looked up in `sources`, so code using it must cope with a key that
    // matches none of them.
    d.selectedKey = r.decodeString(K("selected_key"));
    return d;
}

// Stores the item as received: score, blurb and the comma-separated names stay raw here and are
// cleaned only in toFilmCard(). The keys mix two styles, such as "subName" and "vod_class", and
// must stay exactly so.
template <typename R>
VodDramaItem VodDramaItem::readFields(const R &r)
{
    VodDramaItem i;
    i.id = r.decodeInt64(K("id"));
    i.name = r.decodeString(K("name"));
    i.subName = r.decodeString(K("subName"));
    i.pic = r.decodeString(K("pic"));
    i.picSlide = r.decodeString(K("picSlide"));
    i.doubanId = r.decodeString(K("doubanId"));
    i.remarks = r.decodeString(K("remarks"));
    i.type = r.decodeString(K("type"));
    i.time = r.decodeString(K("time"));
    i.actor = r.decodeString(K("actor"));
    i.director = r.decodeString(K("director"));
    i.area = r.decodeString(K("area"));
    i.year = r.decodeString(K("year"));
    i.score = r.decodeString(K("score"));
    i.total = r.decodeInt(K("total"));
    i.blurb = r.decodeString(K("blurb"));
    i.tags = stringList(r, "tags");
    i.vodClass = r.decodeString(K("vod_class"));
    return i;
}

namespace {

// Cut at ",", " ", "/" and "、"; trim each piece; drop empty pieces.
QStringList genreSplit(const QString &text)
{
    QStringList out;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // Runs one step past the last character so that the final piece, which no separator follows,
    // is flushed too. Empty text makes a single pass with an empty piece and gives an empty list.
    for (qsizetype i = 0; i <= n; ++i) {
        // Guards the character access, since i equals n on the last pass. That pass skips the
        // separator test and falls through to the cut.
        if (i < n) {
            const char16_t c = text[i].unicode();
            if (c != u',' && c != u' ' && c != u'/' && c != u'、')
                continue;
        }
        // Takes the characters from start up to, not including, the separator. For "Drama,
        // Action/Crime" the pieces are "Drama", an empty one between the comma and the space,
        // "Action" and "Crime"; the empty one is dropped below.
        QString piece = quorlin::text::trimmed(QStringView(text).sliced(start, i - start));
        if (!piece.isEmpty())
            out.append(std::move(piece));
        // Moves past the separator. After a trailing separator start equals n, and the last pass
        // takes a valid empty slice there.
        start = i + 1;
    }
    return out;
}

// Cut at "," only; trim each piece of spaces and tabs (line breaks stay); drop empty pieces.
QStringList nameSplit(const QString &text)
{
    QStringList out;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // Same scheme as genreSplit, with the extra pass for the last name. Spaces do not cut here
    // because they occur inside names: "A B, C" gives "A B" and "C", where genreSplit would give
    // three pieces.
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && text[i] != u',')
            continue;
        // Only the edges are trimmed, so the space inside "A B" survives and the one after the
        // comma goes.
        QString piece = quorlin::text::trimmedSpaces(QStringView(text).sliced(start, i - start));
        if (!piece.isEmpty())
            out.append(std::move(piece));
        start = i + 1;
    }
    return out;
}

} // namespace

// Builds a catalogue card from a resource-site item, cleaning the raw text on the way. Fields with
// no counterpart assigned here, such as duration and mediaType, keep the card's defaults.
FilmCard VodDramaItem::toFilmCard() const
{
    FilmCard c;
    // The item's own id is not carried over. With 0, FilmCard::stableId() uses doubanId and title,
    // so the item's number cannot be mistaken for a catalogue id.
    c.id = 0;
    c.doubanId = doubanId;
    c.title = name;
    c.rate = trimmedRate(score);
    c.year = year;
    c.region = area;
    c.episodeInfo = remarks.isEmpty() ? year : remarks;
    // Ready-made tags win; the free-form class text is split only when there are none. The two
    // sources are never merged.
    c.genres = tags.isEmpty() ? genreSplit(vodClass) : tags;
    c.directors = nameSplit(director);
    c.actors = nameSplit(actor);
    // Poster and backdrop prefer opposite pictures and borrow from each other. With pic "a" and
    // picSlide empty both become "a"; they are empty only when the item has neither picture.
    c.poster = pic.isEmpty() ? picSlide : pic;
    c.backdrop = picSlide.isEmpty() ? pic : picSlide;
    c.synopsis = cleanHTMLBlurb(blurb);
    return c;
}

bool operator==(const VodDramaItem &a, const VodDramaItem &b)
{
    return a.id == b.id && textEquals(a.name, b.name) && textEquals(a.subName, b.subName)
        && textEquals(a.pic, b.pic) && textEquals(a.picSlide, b.picSlide)
        && textEquals(a.doubanId, b.doubanId) && textEquals(a.remarks, b.remarks)
        && textEquals(a.type, b.type) && textEquals(a.time, b.time)
        && textEquals(a.actor, b.actor) && textEquals(a.director, b.director)
        && textEquals(a.area, b.area) && textEquals(a.year, b.year)
        && textEquals(a.score, b.score) && a.total == b.total && textEquals(a.blurb, b.blurb)
        && textListEquals(a.tags, b.tags) && textEquals(a.vodClass, b.vodClass);
}

// Hashes the raw item. Two items that differ only in markup in the blurb are different here, even
// if their cards come out the same.
size_t qHash(const VodDramaItem &v, size_t seed) noexcept
{
    return Hasher{seed}
        .add(v.id).add(v.name).add(v.subName).add(v.pic).add(v.picSlide).add(v.doubanId)
        .add(v.remarks).add(v.type).add(v.time).add(v.actor).add(v.director).add(v.area)
        .add(v.year).add(v.score).add(v.total).add(v.blurb).add(v.tags).add(v.vodClass)
        .seed;
}

template <typename R>
VodSearchData VodSearchData::readFields(const R &r)
{
    VodSearchData d;
    d.list = recordList<VodDramaItem>(r, "list");
    // The paging values are kept as decoded, without the lower bound of 1 that FilmPageData
    // applies; check them before dividing by them or looping over them.
    d.page = r.decodeInt(K("page"), 1);
    d.pagecount = r.decodeInt(K("pagecount"), 1);
    d.limit = r.decodeInt(K("limit"), 24);
    d.total = r.decodeInt(K("total"));
    return d;
}

// Joins source and item because vodId alone does not say which source it belongs to: key "s1" with
// vodId 7 gives "s1:7". The display names take no part.
QString VodMatchResult::id() const { return sourceKey + QLatin1Char(':') + QString::number(vodId); }

template <typename R>
VodMatchResult VodMatchResult::readFields(const R &r)
{
    VodMatchResult m;
    m.sourceKey = r.decodeString(K("source_key"));
    m.sourceName = r.decodeString(K("source_name"));
    m.vodId = r.decodeInt64(K("vod_id"));
    m.vodName = r.decodeString(K("vod_name"));
    m.matchConfidence = r.decodeString(K("match_confidence"));
    return m;
}

// Wider than id(): a changed name or confidence makes two matches unequal although their id() is
// the same.
bool operator==(const VodMatchResult &a, const VodMatchResult &b)
{
    return textEquals(a.sourceKey, b.sourceKey) && textEquals(a.sourceName, b.sourceName)
        && a.vodId == b.vodId && textEquals(a.vodName, b.vodName)
        && textEquals(a.matchConfidence, b.matchConfidence);
}

size_t qHash(const VodMatchResult &v, size_t seed) noexcept
{
    return Hasher{seed}
        .add(v.sourceKey).add(v.sourceName).add(v.vodId).add(v.vodName).add(v.matchConfidence)
        .seed;
}

template <typename R>
VodMatchData VodMatchData::readFields(const R &r)
{
    VodMatchData d;
    d.cached = r.decodeBool(K("cached"));
    d.matches = recordList<VodMatchResult>(r, "matches");
    return d;
}

template <typename R>
VodEpisode VodEpisode::readFields(const R &r)
{
    VodEpisode e;
    e.name = r.decodeString(K("name"));
    e.url = r.decodeString(K("url"));
    return e;
}

bool operator==(const VodEpisode &a, const VodEpisode &b)
{
    return textEquals(a.name, b.name) && textEquals(a.url, b.url);
}

size_t qHash(const VodEpisode &v, size_t seed) noexcept
{
    return Hasher{seed}.add(v.name).add(v.url).seed;
}

// Like VodDramaItem, this keeps the score, blurb and names as received; neither trimmedRate nor
// cleanHTMLBlurb is applied during decoding.
template <typename R>
VodDetailData VodDetailData::readFields(const R &r)
{
    VodDetailData d;
    d.id = r.decodeInt64(K("id"));
    d.name = r.decodeString(K("name"));
    d.subName = r.decodeString(K("subName"));
    d.pic = r.decodeString(K("pic"));
    d.picSlide = r.decodeString(K("picSlide"));
    d.remarks = r.decodeString(K("remarks"));
    d.type = r.decodeString(K("type"));
    d.actor = r.decodeString(K("actor"));
    d.director = r.decodeString(K("director"));
    d.area = r.decodeString(K("area"));
    d.year = r.decodeString(K("year"));
    d.score = r.decodeString(K("score"));
    d.blurb = r.decodeString(K("blurb"));
    d.tags = stringList(r, "tags");
    d.vodClass = r.decodeString(K("vod_class"));
    d.episodes = recordList<VodEpisode>(r, "episodes");
    return d;
}

// Both addresses are kept side by side; choosing between them is left to the user of the record.
template <typename R>
VodParseData VodParseData::readFields(const R &r)
{
    VodParseData d;
    d.playUrl = r.decodeString(K("play_url"));
    d.proxyUrl = r.decodeString(K("proxy_url"));
    return d;
}

// ---------------------------------------------------------------------------------------------
// PlaybackRequest and DetailTarget

PlaybackRequest::PlaybackRequest() : m_id(QUuid::createUuid()) {}

// Takes its records and lists by value and moves them in, so a caller that passes temporaries
// avoids copies. A new random id is drawn at each construction. The indexes are stored without a
// check against the sizes of `matches` and `episodes`.
PlaybackRequest::PlaybackRequest(FilmCard film_, QList<VodMatchResult> matches_,
                                 qint64 activeSourceIndex_, QList<VodEpisode> episodes_,
                                 qint64 episodeIndex_, double startPositionSeconds_,
                                 QList<FilmCard> related_)
    : film(std::move(film_)),
      matches(std::move(matches_)),
      activeSourceIndex(activeSourceIndex_),
      episodes(std::move(episodes_)),
      episodeIndex(episodeIndex_),
      startPositionSeconds(startPositionSeconds_),
      related(std::move(related_)),
      m_id(QUuid::createUuid())
{
}

// The id is compared as well, so two requests constructed separately from identical arguments are
// unequal. Starting the same episode again therefore counts as a new request.
bool operator==(const PlaybackRequest &a, const PlaybackRequest &b)
{
    return a.m_id == b.m_id && a.film == b.film && a.matches == b.matches
        && a.activeSourceIndex == b.activeSourceIndex && a.episodes == b.episodes
        && a.episodeIndex == b.episodeIndex && a.startPositionSeconds == b.startPositionSeconds
        && a.related == b.related;
}

size_t qHash(const PlaybackRequest &v, size_t seed) noexcept
{
    Hasher h{seed};
    // Hasher has no overload for a QUuid or a single record, so these two are hashed first and
    // folded in by hand. combine() only returns its result, hence the assignments.
    h.seed = h.combine(qHash(v.uuid()));
    h.seed = h.combine(qHash(v.film, 0));
    return h.add(v.matches).add(v.activeSourceIndex)
        .add(v.episodes).add(v.episodeIndex).add(v.startPositionSeconds).add(v.related)
        .seed;
}

// Sets only the film fields; source and item stay at their defaults and are ignored by equality
// and hashing for this kind.
DetailTarget DetailTarget::film(qint64 id, QString doubanId, QString title)
{
    DetailTarget t;
    t.kind = Kind::Film;
    t.id = id;
    t.doubanId = std::move(doubanId);
    t.title = std::move(title);
    return t;
}

// Takes only the three identifying fields from the card. Cards that differ just in rate or poster
// lead to equal targets.
DetailTarget DetailTarget::film(const FilmCard &card)
{
    return film(card.id, card.doubanId, card.title);
}

// Sets the kind together with its own fields, which keeps the two in step. The film fields keep
// their defaults.
DetailTarget DetailTarget::vod(VodSourceInfo source, VodDramaItem item)
{
    DetailTarget t;
    t.kind = Kind::Vod;
    t.source = std::move(source);
    t.item = std::move(item);
    return t;
}

bool operator==(const DetailTarget &a, const DetailTarget &b)
{
    // The kind selects which fields mean anything, so it is settled first; a film target never
    // equals a site target.
    if (a.kind != b.kind)
        return false;
    if (a.kind == DetailTarget::Kind::Film)
        return a.id == b.id && textEquals(a.doubanId, b.doubanId) && textEquals(a.title, b.title);
    return a.source == b.source && a.item == b.item;
}

size_t qHash(const DetailTarget &v, size_t seed) noexcept
{
    Hasher h{seed};
    // The kind goes in first, and then only the fields that operator== compares for that kind.
    // Hashing the unused ones could give two equal targets different hashes.
    h.add(qint64(v.kind));
    if (v.kind == DetailTarget::Kind::Film)
        return h.add(v.id).add(v.doubanId).add(v.title).seed;
    // The source is folded in field by field and the item as one finished hash. The cast picks the
    // qint64 overload; a plain size_t would be ambiguous between qint64, bool and double.
    return h.add(v.source.key).add(v.source.name).add(v.source.priority).add(v.source.sortOrder)
        .add(v.source.type).add(qint64(qHash(v.item, 0)))
        .seed;
}

// ---------------------------------------------------------------------------------------------
// cleanHTMLBlurb

QString cleanHTMLBlurb(const QString &html)
{
    if (html.isEmpty())
        return {};
    // \s in the line-break tag: any white space, Unicode separators included.
    static const QRegularExpression lineBreakTag(
        QStringLiteral("<br\\s*/?>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression paragraphEnd(QStringLiteral("</p>"),
                                                 QRegularExpression::CaseInsensitiveOption);
    // Needs at least one character between the brackets, so "<>" stays, as does a "<" with no ">"
    // after it. A tag may span lines because the class excludes only ">".
    static const QRegularExpression anyTag(QStringLiteral("<[^>]+>"));
    // Line feeds are left out on purpose: merging them into a space would undo the breaks made
    // from the tags.
    static const QRegularExpression horizontalRun(QStringLiteral("[ \\t\\r]+"));
    static const QRegularExpression lineFeedRun(QStringLiteral("\\n{2,}"));

    QString s = html;
    // Break tags and paragraph ends must become line feeds before all other tags are removed;
    // afterwards nothing would show where a line ended. "<p>A&nbsp; B</p><p>C<br/>D</p>" stands at
    // "A&nbsp; B", "C" and "D" on three lines once the tags are gone.
    s.replace(lineBreakTag, QStringLiteral("\n"));
    s.replace(paragraphEnd, QStringLiteral("\n"));
    s.replace(anyTag, QString());
    // Entities are decoded only after the tags are removed, so text written as "&lt;b&gt;" ends up
    // as a visible "<b>" instead of being deleted as a tag. Entities other than these six stay as
    // written.
    s.replace(QLatin1StringView("&nbsp;"), QLatin1StringView(" "));
    s.replace(QLatin1StringView("&amp;"), QLatin1StringView("&"));
    s.replace(QLatin1StringView("&lt;"), QLatin1StringView("<"));
    s.replace(QLatin1StringView("&gt;"), QLatin1StringView(">"));
    s.replace(QLatin1StringView("&quot;"), QLatin1StringView("\""));
    s.replace(QLatin1StringView("&#39;"), QLatin1StringView("'"));
    // Follows the &nbsp; step so that the spaces it produced collapse too: "A&nbsp; B" becomes "A
    // B" and then "A B".
    s.replace(horizontalRun, QStringLiteral(" "));
    // Merges only line feeds that touch. "A<br><br>B" ends as two lines without a gap, but a space
    // between the two tags keeps both feeds.
    s.replace(lineFeedRun, QStringLiteral("\n"));
    // Removes what the edges gained on the way, such as the line feed left by a closing "</p>" at
    // the end.
    return quorlin::text::trimmed(s);
}

// ---------------------------------------------------------------------------------------------
// Member, history, favourites, update

template <typename R>
MemberProfile MemberProfile::readFields(const R &r)
{
    MemberProfile m;
    m.id = r.decodeInt64(K("id"));
    m.email = r.decodeString(K("email"));
    m.nickname = r.decodeString(K("nickname"));
    m.avatarUrl = r.decodeString(K("avatar_url"));
    m.vipLevel = r.decodeInt(K("vip_level"));
    m.isVip = r.decodeBool(K("is_vip"));
    m.vipExpiresAt = r.decodeString(K("vip_expires_at"));
    return m;
}

// Writes the same keys that readFields reads, so an encoded profile can be read back. A new field
// must be added in both places under one name, or it is lost between writing and reading.
std::optional<QJsonObject> MemberProfile::encode() const
{
    JsonWriter w;
    w.put(K("id"), id);
    w.put(K("email"), email);
    w.put(K("nickname"), nickname);
    w.put(K("avatar_url"), avatarUrl);
    w.put(K("vip_level"), vipLevel);
    w.put(K("is_vip"), isVip);
    w.put(K("vip_expires_at"), vipExpiresAt);
    return w.result();
}

bool operator==(const MemberProfile &a, const MemberProfile &b)
{
    return a.id == b.id && textEquals(a.email, b.email) && textEquals(a.nickname, b.nickname)
        && textEquals(a.avatarUrl, b.avatarUrl) && a.vipLevel == b.vipLevel
        && a.isVip == b.isVip && textEquals(a.vipExpiresAt, b.vipExpiresAt);
}

size_t qHash(const MemberProfile &v, size_t seed) noexcept
{
    return Hasher{seed}
        .add(v.id).add(v.email).add(v.nickname).add(v.avatarUrl).add(v.vipLevel).add(v.isVip)
        .add(v.vipExpiresAt)
        .seed;
}

template <typename R>
PasswordLoginData PasswordLoginData::readFields(const R &r)
{
    PasswordLoginData d;
    d.token = r.decodeString(K("token"));
    // Stays optional, unlike the nested records that fall back to a default, so a token without a
    // readable member can be told apart from one with an empty profile.
    d.member = r.template decodeNested<MemberProfile>(K("member"));
    return d;
}

// Gives entries for one title the same key, from the strongest evidence available. The prefixes
// keep the three forms apart, so a title "5" ("t:5") cannot collide with content id 5 ("cid:5").
QString WatchHistoryItem::dedupeKey() const
{
    if (contentId > 0)
        return QStringLiteral("cid:") + QString::number(contentId);
    // Without a content id the title decides, trimmed and lowercased: " Foo " and "foo" both give
    // "t:foo", even when they come from different sources. A title of blanks only moves on to the
    // source form, such as "v:s1:12".
    const QString t = quorlin::text::trimmed(title);
    if (!t.isEmpty())
        return QStringLiteral("t:") + quorlin::text::lowercased(t);
    return QStringLiteral("v:") + sourceKey + QLatin1Char(':') + vodId;
}

qint64 WatchHistoryItem::computedPercent() const
{
    // A positive stored percentage wins over progress and duration even if they disagree, and is
    // capped, so 130 gives 100. Zero or a negative value counts as not stated.
    if (percent > 0)
        return std::min<qint64>(percent, 100);
    // Keeps the division away from zero and negative durations. A NaN duration fails the
    // comparison as well and ends at 0.
    if (duration > 0) {
        const double r = progress / duration * 100.0;
        // Must precede the clamp: std::clamp passes NaN through, and converting NaN to an integer
        // is undefined. A NaN progress, or infinity divided by infinity, gets here.
        if (std::isnan(r))
            return 0;
        // Clamping first keeps the value within what qint64 can hold; truncation then rounds down.
        // Progress 30 of 120 gives 25, 119.9 of 120 gives 99, and 100 is reached only when
        // progress is at least the duration.
        return qint64(std::trunc(std::clamp(r, 0.0, 100.0)));
    }
    return 0;
}

template <typename R>
WatchHistoryItem WatchHistoryItem::readFields(const R &r)
{
    WatchHistoryItem h;
    h.id = r.decodeString(K("id"));
    h.serverId = r.decodeInt64(K("server_id"));
    h.contentId = r.decodeInt64(K("content_id"));
    h.vodId = r.decodeString(K("vod_id"));
    h.sourceKey = r.decodeString(K("source_key"));
    h.title = r.decodeString(K("title"));
    h.cover = r.decodeString(K("cover"));
    h.episode = r.decodeInt(K("episode"));
    h.episodeLabel = r.decodeString(K("episode_label"));
    h.sourceName = r.decodeString(K("source_name"));
    h.url = r.decodeString(K("url"));
    h.progress = r.decodeDouble(K("progress"));
    h.duration = r.decodeDouble(K("duration"));
    h.percent = r.decodeInt(K("percent"));
    h.remainingMinutes = r.decodeInt(K("remaining_minutes"));
    h.timestamp = r.decodeInt64(K("timestamp"));
    // Has to follow the reads above, since the substitute is built from those fields. Content id
    // 7, source "s1", vodId "12" and title "X" give "7-s1-12-X". The episode is not part of it, so
    // episodes of one title from one source share the id.
    if (h.id.isEmpty()) {
        h.id = QString::number(h.contentId) + QLatin1Char('-') + h.sourceKey + QLatin1Char('-')
            + h.vodId + QLatin1Char('-') + h.title;
    }
    return h;
}

// Mirrors the keys of readFields. An id that was made up while decoding is written out as well, so
// it reads back unchanged even if the title is edited later. The two floating-point fields go
// through putReal.
std::optional<QJsonObject> WatchHistoryItem::encode() const
{
    JsonWriter w;
    w.put(K("id"), id);
    w.put(K("server_id"), serverId);
    w.put(K("content_id"), contentId);
    w.put(K("vod_id"), vodId);
    w.put(K("source_key"), sourceKey);
    w.put(K("title"), title);
    w.put(K("cover"), cover);
    w.put(K("episode"), episode);
    w.put(K("episode_label"), episodeLabel);
    w.put(K("source_name"), sourceName);
    w.put(K("url"), url);
    w.putReal(K("progress"), progress);
    w.putReal(K("duration"), duration);
    w.put(K("percent"), percent);
    w.put(K("remaining_minutes"), remainingMinutes);
    w.put(K("timestamp"), timestamp);
    return w.result();
}

// Covers progress and timestamp too, so an entry differs from its earlier state after each bit of
// playback; use dedupeKey() to ask whether two entries mean the same title. A NaN in progress or
// duration makes an entry unequal even to itself.
bool operator==(const WatchHistoryItem &a, const WatchHistoryItem &b)
{
    return textEquals(a.id, b.id) && a.serverId == b.serverId && a.contentId == b.contentId
        && textEquals(a.vodId, b.vodId) && textEquals(a.sourceKey, b.sourceKey)
        && textEquals(a.title, b.title) && textEquals(a.cover, b.cover)
        && a.episode == b.episode && textEquals(a.episodeLabel, b.episodeLabel)
        && textEquals(a.sourceName, b.sourceName) && textEquals(a.url, b.url)
        && a.progress == b.progress && a.duration == b.duration && a.percent == b.percent
        && a.remainingMinutes == b.remainingMinutes && a.timestamp == b.timestamp;
}

size_t qHash(const WatchHistoryItem &v, size_t seed) noexcept
{
    return Hasher{seed}
        .add(v.id).add(v.serverId).add(v.contentId).add(v.vodId).add(v.sourceKey).add(v.title)
        .add(v.cover).add(v.episode).add(v.episodeLabel).add(v.sourceName).add(v.url)
        .add(v.progress).add(v.duration).add(v.percent).add(v.remainingMinutes).add(v.timestamp)
        .seed;
}

template <typename R>
HistoryListData HistoryListData::readFields(const R &r)
{
    HistoryListData d;
    // Calls decodeList directly instead of recordList to keep the status beside the entries, so a
    // user can look at how the list was decoded and not just at an empty list. Not const, because
    // the entries are moved out.
    auto items = r.template decodeList<WatchHistoryItem>(K("items"));
    d.items = std::move(items.items);
    d.itemsStatus = items.status;
    return d;
}

QString FavoriteItem::stableId() const
{
    // Uses the prefix "cid:" where FilmCard::stableId() uses "id:": content id 42 gives "cid:42"
    // here and "id:42" for the converted card, so the keys must not be mixed in one set. Without a
    // content id both give the same doubanId and title form.
    if (contentId >= 1)
        return QStringLiteral("cid:") + QString::number(contentId);
    return doubanId + QLatin1Char(':') + title;
}

FilmCard FavoriteItem::toFilmCard() const
{
    FilmCard c;
    // The card takes the content id, not the favourite's own id, which numbers the favourite entry
    // and would point the card at the wrong film.
    c.id = contentId;
    c.doubanId = doubanId;
    c.title = title;
    c.rate = rate;
    c.year = year;
    c.mediaType = mediaType;
    // A favourite carries a single picture, so it serves as both poster and backdrop. The rate is
    // copied untouched; FilmCard::cleanRate() tidies it when asked.
    c.poster = cover;
    c.backdrop = cover;
    return c;
}

template <typename R>
FavoriteItem FavoriteItem::readFields(const R &r)
{
    FavoriteItem f;
    f.id = r.decodeInt64(K("id"));
    f.contentId = r.decodeInt64(K("content_id"));
    f.doubanId = r.decodeString(K("douban_id"));
    f.title = r.decodeString(K("title"));
    f.cover = r.decodeString(K("cover"));
    f.rate = r.decodeString(K("rate"));
    f.year = r.decodeString(K("year"));
    f.mediaType = r.decodeString(K("media_type"));
    f.createdAt = r.decodeInt64(K("created_at"));
    return f;
}

// The keys must stay the same as in readFields for a stored favourite to load again.
std::optional<QJsonObject> FavoriteItem::encode() const
{
    JsonWriter w;
    w.put(K("id"), id);
    w.put(K("content_id"), contentId);
    w.put(K("douban_id"), doubanId);
    w.put(K("title"), title);
    w.put(K("cover"), cover);
    w.put(K("rate"), rate);
    w.put(K("year"), year);
    w.put(K("media_type"), mediaType);
    w.put(K("created_at"), createdAt);
    return w.result();
}

bool operator==(const FavoriteItem &a, const FavoriteItem &b)
{
    return a.id == b.id && a.contentId == b.contentId && textEquals(a.doubanId, b.doubanId)
        && textEquals(a.title, b.title) && textEquals(a.cover, b.cover)
        && textEquals(a.rate, b.rate) && textEquals(a.year, b.year)
        && textEquals(a.mediaType, b.mediaType) && a.createdAt == b.createdAt;
}

size_t qHash(const FavoriteItem &v, size_t seed) noexcept
{
    return Hasher{seed}
        .add(v.id).add(v.contentId).add(v.doubanId).add(v.title).add(v.cover).add(v.rate)
        .add(v.year).add(v.mediaType).add(v.createdAt)
        .seed;
}

template <typename R>
FavoriteListData FavoriteListData::readFields(const R &r)
{
    FavoriteListData d;
    auto items = r.template decodeList<FavoriteItem>(K("items"));
    d.items = std::move(items.items);
    // Read after the move above, which took only the entries out of the result and left the status
    // alone.
    d.itemsStatus = items.status;
    // The stated total is kept apart from the number of decoded entries, and the two are not
    // compared.
    d.total = r.decodeInt64(K("total"));
    return d;
}

template <typename R>
FavoriteToggleData FavoriteToggleData::readFields(const R &r)
{
    FavoriteToggleData d;
    d.favorited = r.decodeBool(K("favorited"));
    // Optional, so an answer that reports only the new state still decodes, with no item.
    d.item = r.template decodeNested<FavoriteItem>(K("item"));
    return d;
}

// Carries the values over without judging them: no version is compared here, and forceUpdate is
// not derived from minSupportedCode.
template <typename R>
AppUpdateInfo AppUpdateInfo::readFields(const R &r)
{
    AppUpdateInfo a;
    a.platform = r.decodeString(K("platform"));
    a.enabled = r.decodeBool(K("enabled"));
    a.versionCode = r.decodeInt(K("version_code"));
    a.versionName = r.decodeString(K("version_name"));
    a.minSupportedCode = r.decodeInt(K("min_supported_code"));
    a.forceUpdate = r.decodeBool(K("force_update"));
    a.apkFile = r.decodeString(K("apk_file"));
    a.apkUrl = r.decodeString(K("apk_url"));
    a.downloadUrl = r.decodeString(K("download_url"));
    a.sha256 = r.decodeString(K("sha256"));
    a.fileSize = r.decodeInt64(K("file_size"));
    a.changelog = r.decodeString(K("changelog"));
    a.updatedAt = r.decodeString(K("updated_at"));
    return a;
}

// ---------------------------------------------------------------------------------------------
// Home feed and film detail

template <typename R>
HomeData HomeData::readFields(const R &r)
{
    HomeData h;
    // The site name has a built-in fallback, so a feed that omits it still has a title to show.
    h.siteName = r.decodeString(K("site_name"), QStringLiteral("澜映"));
    h.channels = recordList<TvChannel>(r, "channels");
    h.hero = recordList<FilmCard>(r, "hero");
    h.continueWatching = recordList<WatchHistoryItem>(r, "continue_watching");
    h.shelves = recordList<TvShelf>(r, "shelves");
    return h;
}

template <typename R>
FilmDetailData FilmDetailData::readFields(const R &r)
{
    FilmDetailData d;
    // A missing film becomes a default card and does not fail the record, so check the card's own
    // fields before relying on it. watchHistory below stays optional, which keeps "never watched"
    // distinct from an empty entry.
    d.film = r.template decodeNested<FilmCard>(K("film")).value_or(FilmCard{});
    d.vodMatches = recordList<VodMatchResult>(r, "vod_matches");
    d.related = recordList<FilmCard>(r, "related");
    d.isFavorited = r.decodeBool(K("is_favorited"));
    d.watchHistory = r.template decodeNested<WatchHistoryItem>(K("watch_history"));
    return d;
}

// ---------------------------------------------------------------------------------------------
// Decoding entry points

#define QUORLIN_DEFINE_DECODING(Type)                                                          \
    Type Type::fromObject(const QJsonObject &object)                                           \
    {                                                                                          \
        return readFields(KeyedReader(object));                                                \
    }                                                                                          \
    std::optional<Type> Type::decode(const quorlin::json::FastValue &value)                    \
    {                                                                                          \
        if (!value.isObject())                                                                 \
            return std::nullopt;                                                               \
        return readFields(quorlin::json::FastReader(value));                                   \
    }

// Each line defines fromObject and decode for one record and thereby instantiates its readFields
// for both readers, so the lines must follow the templates above. A new record needs its own line,
// or its declared functions have no definition. fromObject always yields a record, while decode
// gives std::nullopt for a value that is not an object.
QUORLIN_DEFINE_DECODING(FilmCard)
QUORLIN_DEFINE_DECODING(TvSubCategory)
QUORLIN_DEFINE_DECODING(TvChannel)
QUORLIN_DEFINE_DECODING(TvShelf)
QUORLIN_DEFINE_DECODING(SortOption)
QUORLIN_DEFINE_DECODING(FilterPresets)
QUORLIN_DEFINE_DECODING(ChannelsData)
QUORLIN_DEFINE_DECODING(FilmPageData)
QUORLIN_DEFINE_DECODING(VodSourceInfo)
QUORLIN_DEFINE_DECODING(VodSourcesData)
QUORLIN_DEFINE_DECODING(VodDramaItem)
QUORLIN_DEFINE_DECODING(VodSearchData)
QUORLIN_DEFINE_DECODING(VodMatchResult)
QUORLIN_DEFINE_DECODING(VodMatchData)
QUORLIN_DEFINE_DECODING(VodEpisode)
QUORLIN_DEFINE_DECODING(VodDetailData)
QUORLIN_DEFINE_DECODING(VodParseData)
QUORLIN_DEFINE_DECODING(MemberProfile)
QUORLIN_DEFINE_DECODING(PasswordLoginData)
QUORLIN_DEFINE_DECODING(WatchHistoryItem)
QUORLIN_DEFINE_DECODING(HistoryListData)
QUORLIN_DEFINE_DECODING(FavoriteItem)
QUORLIN_DEFINE_DECODING(FavoriteListData)
QUORLIN_DEFINE_DECODING(FavoriteToggleData)
QUORLIN_DEFINE_DECODING(AppUpdateInfo)
QUORLIN_DEFINE_DECODING(HomeData)
QUORLIN_DEFINE_DECODING(FilmDetailData)
