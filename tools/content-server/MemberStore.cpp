/*
 * Keeps one account's login tokens, watch history and favourites in memory and answers queries on
 * them. Incoming JSON is read through intOf(), realOf() and textOf(), which turn missing or
 * unsuitable values into 0 or empty text, so the code after them needs no type checks.
 * historyFromSync() and favoriteFromBody() build records with a fixed set of keys, while
 * findHistory() and findFavorite() decide whether a sent record is already held. Favourites are
 * kept in display order as they change; history is sorted when it is read.
 */
#include "MemberStore.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

MemberStore::MemberStore(QString email, QString password)
    : m_email(std::move(email)), m_password(std::move(password))
{
}

// Accepts numbers, numeric text and booleans. The number 12.9 is cut to 12, but the text "12.9" is
// not a whole number and gives 0.
qint64 MemberStore::intOf(const QJsonValue &v)
{
    if (v.isDouble()) {
        const double d = v.toDouble();
        return std::isfinite(d) ? qint64(d) : 0;
    }
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    if (v.isBool())
        return v.toBool() ? 1 : 0;
    return 0;
}

double MemberStore::realOf(const QJsonValue &v)
{
    if (v.isDouble())
        return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        // Text such as "inf" or "nan" can parse without an error, so the value is checked too.
        return ok && std::isfinite(d) ? d : 0.0;
    }
    return 0.0;
}

QString MemberStore::textOf(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Whole numbers are written without exponent or fraction, so an id sent as the number 123
        // equals one sent as the text "123". Below 9e15 a double still holds whole numbers
        // exactly.
        if (d == std::floor(d) && std::fabs(d) < 9e15)
            return QString::number(qint64(d));
        // Seventeen significant digits are enough to read the same double back.
        return QString::number(d, 'g', 17);
    }
    return QString();
}

QString MemberStore::login(const QString &email, const QString &password)
{
    // Only the sent address is trimmed here, so the stored one must come without blanks around it.
    // The password has to match exactly.
    if (email.trimmed().compare(m_email, Qt::CaseInsensitive) != 0 || password != m_password)
        return QString();
    QString token = QStringLiteral("qlt_");
    // Padding gives each of the four numbers 16 hex digits, so the token has a fixed length of 4 +
    // 64 characters.
    for (int i = 0; i < 4; ++i)
        token += QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, QLatin1Char('0'));
    // Earlier tokens stay valid, so several clients can be logged in at once.
    m_tokens.insert(token);
    return token;
}

bool MemberStore::isValid(const QString &token) const
{
    return !token.isEmpty() && m_tokens.contains(token);
}

void MemberStore::logout(const QString &token)
{
    m_tokens.remove(token);
}

// The avatar address is built from m_baseUrl, so setBaseUrl() must have been called first.
QJsonObject MemberStore::profile() const
{
    return {{QStringLiteral("id"), 1},
            {QStringLiteral("email"), m_email},
            {QStringLiteral("nickname"), QStringLiteral("本机会员")},
            {QStringLiteral("avatar_url"), m_baseUrl + QStringLiteral("/images/avatar/1.png")},
            {QStringLiteral("vip_level"), 2},
            {QStringLiteral("is_vip"), true},
            {QStringLiteral("vip_expires_at"), QStringLiteral("2027-12-31 23:59:59")}};
}

QJsonArray MemberStore::history() const
{
    QList<QJsonObject> sorted = m_history;
    // A stable sort leaves entries with equal timestamps in their stored order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return intOf(a.value(QLatin1String("timestamp"))) > intOf(b.value(QLatin1String("timestamp")));
    });
    QJsonArray out;
    for (const QJsonObject &o : sorted)
        out.append(o);
    return out;
}

// Returns the index of the first stored entry for the same title, or -1. The index holds only
// until m_history changes.
qsizetype MemberStore::findHistory(const QJsonObject &e) const
{
    const qint64 contentId = intOf(e.value(QLatin1String("content_id")));
    const QString sourceKey = textOf(e.value(QLatin1String("source_key")));
    const QString vodId = textOf(e.value(QLatin1String("vod_id")));
    const QString title = textOf(e.value(QLatin1String("title")));
    for (qsizetype i = 0; i < m_history.size(); ++i) {
        const QJsonObject &h = m_history[i];
        // A positive catalogue id decides alone: a sent entry with id 12 does not match a stored
        // one with id 0, even under the same title.
        if (contentId > 0) {
            if (intOf(h.value(QLatin1String("content_id"))) == contentId)
                return i;
            continue;
        }
        // Both parts are needed, since an item id has a meaning only within its site.
        if (!sourceKey.isEmpty() && !vodId.isEmpty() && textOf(h.value(QLatin1String("source_key"))) == sourceKey &&
            textOf(h.value(QLatin1String("vod_id"))) == vodId)
            return i;
        // The blank check keeps entries without a title from matching one another.
        if (!title.trimmed().isEmpty() &&
            textOf(h.value(QLatin1String("title"))).compare(title, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Copies the known keys and drops others. With progress 610 of 1440 seconds, percent is 42.36 cut
// to 42, and the remaining 830 seconds are 13.83 minutes, rounded up to 14.
QJsonObject MemberStore::historyFromSync(const QJsonObject &s, qint64 serverId) const
{
    const double progress = realOf(s.value(QLatin1String("progress")));
    const double duration = realOf(s.value(QLatin1String("duration")));
    int percent = 0;
    int remaining = 0;
    // Without a duration both values stay 0, which also avoids a division by zero. Progress past
    // the end gives 100 percent and 0 minutes.
    if (duration > 0) {
        percent = int(std::clamp(progress / duration * 100.0, 0.0, 100.0));
        remaining = int(std::ceil(std::max(0.0, duration - progress) / 60.0));
    }
    return {{QStringLiteral("id"), QString::number(serverId)},
            {QStringLiteral("server_id"), serverId},
            {QStringLiteral("content_id"), intOf(s.value(QLatin1String("content_id")))},
            {QStringLiteral("vod_id"), textOf(s.value(QLatin1String("vod_id")))},
            {QStringLiteral("source_key"), textOf(s.value(QLatin1String("source_key")))},
            {QStringLiteral("title"), textOf(s.value(QLatin1String("title")))},
            {QStringLiteral("cover"), textOf(s.value(QLatin1String("cover")))},
            {QStringLiteral("episode"), intOf(s.value(QLatin1String("episode")))},
            {QStringLiteral("episode_label"), textOf(s.value(QLatin1String("episode_label")))},
            {QStringLiteral("source_name"), textOf(s.value(QLatin1String("source_name")))},
            {QStringLiteral("url"), textOf(s.value(QLatin1String("url")))},
            {QStringLiteral("progress"), progress},
            {QStringLiteral("duration"), duration},
            {QStringLiteral("percent"), percent},
            {QStringLiteral("remaining_minutes"), remaining},
            {QStringLiteral("timestamp"), intOf(s.value(QLatin1String("timestamp")))}};
}

void MemberStore::syncHistory(const QJsonArray &items)
{
    for (const QJsonValue &v : items) {
        if (!v.isObject())
            continue;
        const QJsonObject sent = v.toObject();
        // The search sees entries added earlier in this loop, so repeats within one call are
        // merged as well.
        const qsizetype at = findHistory(sent);
        if (at < 0) {
            m_history.append(historyFromSync(sent, m_nextHistoryId++));
            continue;
        }
        const QJsonObject &old = m_history[at];
        // A missing timestamp reads as 0 and so cannot replace an entry with a later one. A
        // replaced entry keeps its server_id, so ids that clients already hold still work for
        // deleteHistory().
        if (intOf(sent.value(QLatin1String("timestamp"))) >= intOf(old.value(QLatin1String("timestamp"))))
            m_history[at] = historyFromSync(sent, intOf(old.value(QLatin1String("server_id"))));
    }
    // The service keeps the 200 newest entries.
    if (m_history.size() > 200) {
        // Take the sorted copy before clearing the list it is made from.
        const QJsonArray newest = history();
        m_history.clear();
        for (qsizetype i = 0; i < 200; ++i)
            m_history.append(newest[i].toObject());
    }
}

// With all set, ids is ignored. The result counts entries really removed, so unknown ids add
// nothing.
int MemberStore::deleteHistory(const QList<qint64> &ids, bool all)
{
    const qsizetype before = m_history.size();
    if (all) {
        m_history.clear();
    } else {
        m_history.removeIf([&ids](const QJsonObject &h) { return ids.contains(intOf(h.value(QLatin1String("server_id")))); });
    }
    return int(before - m_history.size());
}

QJsonObject MemberStore::historyEntryFor(qint64 contentId, const QString &title) const
{
    // Searching the sorted copy returns the newest match. Here the title is also tried when an id
    // is given, unlike in findHistory().
    const QJsonArray all = history();
    for (const QJsonValue &v : all) {
        const QJsonObject h = v.toObject();
        if ((contentId > 0 && intOf(h.value(QLatin1String("content_id"))) == contentId) ||
            (!title.isEmpty() && textOf(h.value(QLatin1String("title"))).compare(title, Qt::CaseInsensitive) == 0))
            return h;
    }
    return {};
}

QJsonArray MemberStore::favorites(int page, int limit, qint64 *total) const
{
    *total = m_favorites.size();
    QJsonArray out;
    // Pages count from 1: page 3 with limit 20 starts at index 40. Widening before the
    // multiplication keeps large page numbers from overflowing an int. A page past the end is an
    // empty array.
    const qsizetype first = qsizetype(qMax(1, page) - 1) * qMax(1, limit);
    for (qsizetype i = first; i < m_favorites.size() && i < first + qMax(1, limit); ++i)
        out.append(m_favorites[i]);
    return out;
}

// Follows the rule of findHistory(): a positive catalogue id decides alone, and without one the
// douban_id or the title may match.
qsizetype MemberStore::findFavorite(qint64 contentId, const QString &doubanId, const QString &title) const
{
    for (qsizetype i = 0; i < m_favorites.size(); ++i) {
        const QJsonObject &f = m_favorites[i];
        if (contentId > 0) {
            if (intOf(f.value(QLatin1String("content_id"))) == contentId)
                return i;
            continue;
        }
        if (!doubanId.isEmpty() && textOf(f.value(QLatin1String("douban_id"))) == doubanId)
            return i;
        if (!title.isEmpty() && textOf(f.value(QLatin1String("title"))).compare(title, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool MemberStore::isFavorite(qint64 contentId, const QString &doubanId, const QString &title) const
{
    return findFavorite(contentId, doubanId, title) >= 0;
}

// created_at is the server's clock in seconds at the time of the call; a value in the sent object
// is ignored.
QJsonObject MemberStore::favoriteFromBody(const QJsonObject &s, qint64 id) const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("content_id"), intOf(s.value(QLatin1String("content_id")))},
            {QStringLiteral("douban_id"), textOf(s.value(QLatin1String("douban_id")))},
            {QStringLiteral("title"), textOf(s.value(QLatin1String("title")))},
            {QStringLiteral("cover"), textOf(s.value(QLatin1String("cover")))},
            {QStringLiteral("rate"), textOf(s.value(QLatin1String("rate")))},
            {QStringLiteral("year"), textOf(s.value(QLatin1String("year")))},
            {QStringLiteral("media_type"), textOf(s.value(QLatin1String("media_type")))},
            {QStringLiteral("created_at"), QDateTime::currentSecsSinceEpoch()}};
}

// The item is written only when a favourite is added; after a removal it is left as the caller
// passed it.
bool MemberStore::toggleFavorite(const QJsonObject &body, QJsonObject *item)
{
    const qint64 contentId = intOf(body.value(QLatin1String("content_id")));
    const QString doubanId = textOf(body.value(QLatin1String("douban_id")));
    const QString title = textOf(body.value(QLatin1String("title")));
    const qsizetype at = findFavorite(contentId, doubanId, title);
    if (at >= 0) {
        m_favorites.removeAt(at);
        return false;
    }
    const QJsonObject added = favoriteFromBody(body, m_nextFavoriteId++);
    m_favorites.prepend(added);
    *item = added;
    return true;
}

void MemberStore::syncFavorites(const QJsonArray &items)
{
    // Sent in the client's order, newest first: add from the oldest so the newest ends on top.
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        // An element that is not an object becomes an empty one and is dropped by the identity
        // check below.
        const QJsonObject sent = items[i].toObject();
        // A favourite already held keeps its id, place and contents.
        if (findFavorite(intOf(sent.value(QLatin1String("content_id"))), textOf(sent.value(QLatin1String("douban_id"))),
                         textOf(sent.value(QLatin1String("title")))) >= 0)
            continue;
        // With no id and no title findFavorite() could not match it later, so each sync would add
        // another copy.
        if (intOf(sent.value(QLatin1String("content_id"))) <= 0 && textOf(sent.value(QLatin1String("douban_id"))).isEmpty() &&
            textOf(sent.value(QLatin1String("title"))).isEmpty())
            continue;
        m_favorites.prepend(favoriteFromBody(sent, m_nextFavoriteId++));
    }
}

int MemberStore::deleteFavorites(const QList<qint64> &ids)
{
    const qsizetype before = m_favorites.size();
    m_favorites.removeIf([&ids](const QJsonObject &f) { return ids.contains(intOf(f.value(QLatin1String("id")))); });
    return int(before - m_favorites.size());
}

// Appends without looking for duplicates, so the input should have none. Favourites must come
// newest first, because their order is kept as given.
void MemberStore::seed(const QList<QJsonObject> &history, const QList<QJsonObject> &favorites)
{
    for (const QJsonObject &h : history)
        m_history.append(historyFromSync(h, m_nextHistoryId++));
    for (const QJsonObject &f : favorites)
        m_favorites.append(favoriteFromBody(f, m_nextFavoriteId++));
}
