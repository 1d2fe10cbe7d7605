/*
 * Turns JSON objects into the member, history, favourite and app update records, and turns the
 * first three back into JSON. Each readFields fills a fresh record key by key through a reader,
 * and the list and login records hand their nested objects to the same machinery for the inner
 * type. Where encode exists it writes the keys its readFields reads, so a record can be stored and
 * read again. Equality and hashing go over the same fields, and small helpers derive keys, a
 * percentage and film cards from the stored values. Nothing here keeps state between calls.
 */
#include "MemberRecords.h"

#include "RecordSupport.h"

#include <algorithm>
#include <cmath>

using namespace quorlin::records;
using quorlin::json::JsonWriter;

// R is the reader type, so one body serves any reader that offers these decode calls. The key
// names must stay the same as in encode: a key renamed on one side only would no longer find the
// value in records written earlier.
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

// Compares the whole record, not just the id, so a changed nickname or VIP expiry makes two
// profiles of the same member unequal. A new field belongs here and in qHash too.
bool operator==(const MemberProfile &a, const MemberProfile &b)
{
    return a.id == b.id && textEquals(a.email, b.email) && textEquals(a.nickname, b.nickname)
        && textEquals(a.avatarUrl, b.avatarUrl) && a.vipLevel == b.vipLevel
        && a.isVip == b.isVip && textEquals(a.vipExpiresAt, b.vipExpiresAt);
}

// Hashes the fields operator== compares. QHash and QSet need equal values to have equal hashes, so
// a field must never be hashed here without being compared there.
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
    // The reader's type depends on R, so the template keyword is needed for the compiler to read
    // the angle brackets as template arguments.
    d.member = r.template decodeNested<MemberProfile>(K("member"));
    return d;
}

// Tells which entries count as the same film, trying the strongest identity first. The prefixes
// keep the kinds apart: content id 42 gives "cid:42", while a film without an id but titled "42"
// gives "t:42". An entry with an id and one without therefore get different keys even when their
// titles match.
QString WatchHistoryItem::dedupeKey() const
{
    if (contentId > 0)
        return QStringLiteral("cid:") + QString::number(contentId);
    // Trimmed and lowercased for the key only, so " Film A" and "film a" share "t:film a" whatever
    // their sources; the stored title stays as it is.
    const QString t = quorlin::text::trimmed(title);
    if (!t.isEmpty())
        return QStringLiteral("t:") + quorlin::text::lowercased(t);
    // Reached without a content id and with a blank title. If source key and vod id are empty too,
    // the key is "v::", which all such entries share.
    return QStringLiteral("v:") + sourceKey + QLatin1Char(':') + vodId;
}

// Gives a whole number from 0 to 100. A stored percent above 0 wins over progress and duration, so
// 130 gives 100 at once; 0 or less counts as not given.
qint64 WatchHistoryItem::computedPercent() const
{
    if (percent > 0)
        return std::min<qint64>(percent, 100);
    // Also false for a NaN duration, which then ends in the 0 below. It keeps the division from
    // dividing by zero.
    if (duration > 0) {
        const double r = progress / duration * 100.0;
        // Progress may be NaN, or both values infinite. Clamping would let NaN through, and
        // converting it to an integer is undefined.
        if (std::isnan(r))
            return 0;
        // Clamped before the conversion so the value fits, then cut, not rounded: 1000 of 3000 is
        // 33.33 and gives 33, and 2999 of 3000 gives 99, so 100 needs progress to reach the
        // duration.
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
    // Must come after the fields it is built from. A record without an id gets one such as
    // "42-src-7-Film A", the same on each read of the same data; encode then writes it like any
    // other id.
    if (h.id.isEmpty()) {
        h.id = QString::number(h.contentId) + QLatin1Char('-') + h.sourceKey + QLatin1Char('-')
            + h.vodId + QLatin1Char('-') + h.title;
    }
    return h;
}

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

// Progress and duration are compared exactly, so the smallest move in playback makes two entries
// unequal, and an entry holding NaN is not equal even to itself. To ask whether two entries mean
// the same film, use dedupeKey.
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
    auto items = r.template decodeList<WatchHistoryItem>(K("items"));
    // Moves only the list out of the decoded result; its status is a separate member and is still
    // good to read on the next line.
    d.items = std::move(items.items);
    d.itemsStatus = items.status;
    return d;
}

// With a content id of 42 this is "cid:42"; without one it joins Douban id and title, such as
// "123:Film A". Unlike dedupeKey, the title goes in untrimmed and with its case kept.
QString FavoriteItem::stableId() const
{
    if (contentId >= 1)
        return QStringLiteral("cid:") + QString::number(contentId);
    return doubanId + QLatin1Char(':') + title;
}

FilmCard FavoriteItem::toFilmCard() const
{
    FilmCard c;
    c.id = contentId;
    c.doubanId = doubanId;
    c.title = title;
    c.rate = rate;
    c.year = year;
    c.mediaType = mediaType;
    // A favourite keeps a single picture, so it serves as both poster and backdrop.
    c.poster = cover;
    c.backdrop = cover;
    return c;
}

// Leaves id and createdAt at their defaults, since a film card supplies neither; film.id becomes
// contentId, not id.
FavoriteItem FavoriteItem::ofFilm(const FilmCard &film)
{
    FavoriteItem f;
    f.contentId = film.id;
    f.doubanId = film.doubanId;
    f.title = film.title;
    // The poster is preferred and the backdrop fills in when it is empty. Turning the result back
    // with toFilmCard therefore does not bring back a separate backdrop.
    f.cover = film.poster.isEmpty() ? film.backdrop : film.poster;
    f.rate = film.rate;
    f.year = film.year;
    f.mediaType = film.mediaType;
    return f;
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

// Includes id and createdAt, so the same film added at two different times gives unequal
// favourites.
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
    d.itemsStatus = items.status;
    // Read from its own key, not counted from the items, so the two numbers may differ.
    d.total = r.decodeInt64(K("total"));
    return d;
}

// The flag and the item are decoded independently; neither is derived from the other.
template <typename R>
FavoriteToggleData FavoriteToggleData::readFields(const R &r)
{
    FavoriteToggleData d;
    d.favorited = r.decodeBool(K("favorited"));
    d.item = r.template decodeNested<FavoriteItem>(K("item"));
    return d;
}

// Copies the values as given: no version is compared here and no flag is worked out from another.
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

// The readFields bodies are visible only in this source file, so other files cannot instantiate
// them; these lines stand below the templates for that reason.
QUORLIN_DEFINE_DECODING(MemberProfile)
QUORLIN_DEFINE_DECODING(PasswordLoginData)
QUORLIN_DEFINE_DECODING(WatchHistoryItem)
QUORLIN_DEFINE_DECODING(HistoryListData)
QUORLIN_DEFINE_DECODING(FavoriteItem)
QUORLIN_DEFINE_DECODING(FavoriteListData)
QUORLIN_DEFINE_DECODING(FavoriteToggleData)
QUORLIN_DEFINE_DECODING(AppUpdateInfo)
