#include "LocalStore.h"

#include "TextRules.h"
#include "TokenStore.h"
#include "UrlRules.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QStorageInfo>

#include <algorithm>

using quorlin::text::textEquals;
using quorlin::text::textEqualsIgnoringCase;
using quorlin::text::trimmed;

// These names are the on-disk format: changing one makes the value stored under the old name
// unreachable. The last key is only read and removed here, never written.
const QString LocalStore::serverUrlKey = QStringLiteral("quorlin.mac.server_url");
const QString LocalStore::memberKey = QStringLiteral("quorlin.mac.member");
const QString LocalStore::watchHistoryKey = QStringLiteral("quorlin.mac.watch_history");
const QString LocalStore::favoritesKey = QStringLiteral("quorlin.mac.favorites");
const QString LocalStore::searchHistoryKey = QStringLiteral("quorlin.mac.search_history");
const QString LocalStore::legacyTokenKey = QStringLiteral("quorlin.mac.auth_token");

namespace {

// The settings file exists, owner-only, before QSettings first writes it (QSaveFile keeps the
// permissions of the file it replaces).
void prepareFile(const QString &path)
{
    // An empty path names no file, so there is nothing to create or restrict.
    if (path.isEmpty())
        return;
    // Opening a file for writing does not create its missing parent directories.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // The permissions given to open() apply at creation, so a new file is not readable by others
    // even for a moment.
    if (!file.exists())
        file.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Also narrows a file that already existed with wider permissions.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Stored JSON text (a string value, or bytes written by another tool) as a JSON document.
std::optional<QJsonDocument> storedJson(const QVariant &value)
{
    // An absent key gives an invalid QVariant. That, a value of another type and text that does
    // not parse all end as nullopt, so callers handle "nothing usable" in one way.
    if (!value.isValid())
        return std::nullopt;
    QByteArray bytes;
    if (value.typeId() == QMetaType::QByteArray)
        bytes = value.toByteArray();
    else if (value.typeId() == QMetaType::QString)
        bytes = value.toString().toUtf8();
    else
        return std::nullopt;
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return doc;
}

// Decodes a stored list in two steps, text to JSON array and array to records. A missing, damaged
// or non-array value gives an empty list; the decoder's status is dropped, so callers cannot tell
// these cases from a list stored empty.
template <typename T>
QList<T> storedList(const QVariant &value)
{
    const std::optional<QJsonDocument> doc = storedJson(value);
    if (!doc || !doc->isArray())
        return {};
    quorlin::json::DecodedList<T> list = quorlin::json::decodeListValue<T>(QJsonValue(doc->array()));
    return list.items;
}

// Gives the one-line text form that storedJson() parses back.
QString compact(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

LocalStore::LocalStore(QObject *parent)
    : QObject(parent)
    , m_open([] {
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorlin"),
                                           QStringLiteral("Quorlin"));
    })
    , m_settings(m_open())
    , m_tokens(new TokenStore(this))
{
    prepareFile(m_settings->fileName());
    connect(m_tokens, &TokenStore::persistenceChanged, this, &LocalStore::authTokenChanged);
}

LocalStore::LocalStore(const QString &settingsFile, TokenStore *tokens, QObject *parent)
    : QObject(parent), m_open([settingsFile] { return std::make_unique<QSettings>(settingsFile, QSettings::IniFormat); }),
      m_tokens(tokens)
{
    prepareFile(settingsFile);
    m_settings = m_open();
    if (!m_tokens)
        m_tokens = new TokenStore(this);
    connect(m_tokens, &TokenStore::persistenceChanged, this, &LocalStore::authTokenChanged);
}

// Coroutines still waiting hold their own reference to the flag, so they can read it after this
// object is gone and stop there.
LocalStore::~LocalStore()
{
    *m_alive = false;
}

QString LocalStore::settingsFile() const
{
    return m_settings->fileName();
}

QString LocalStore::writeFailureText(WriteFailure reason)
{
    switch (reason) {
    case WriteFailure::DiskFull:
        return QStringLiteral("无法保存到本机：磁盘已满");
    case WriteFailure::NotWritable:
        break;
    }
    return QStringLiteral("无法保存到本机：设置文件无法写入");
}

// ---- the one write path ---------------------------------------------------------------------

bool LocalStore::write(const QString &key, const QString &value)
{
    return apply({{key, value}});
}

bool LocalStore::remove(const QString &key)
{
    return apply({{key, std::nullopt}});
}

void LocalStore::reopen()
{
    m_settings.reset();
    m_settings = m_open();
}

bool LocalStore::apply(const QList<Change> &changes)
{
    // What the keys hold now, as read (a value of another kind that another tool stored too).
    QList<QVariant> before;
    before.reserve(changes.size());
    for (const Change &change : changes)
        before.append(m_settings->value(change.key));
    for (const Change &change : changes) {
        if (change.value)
            m_settings->setValue(change.key, *change.value);
        else
            m_settings->remove(change.key);
    }
    m_settings->sync();
    if (landed(changes)) {
        const QString path = m_settings->fileName();
        if (QFile::exists(path))
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return true;
    }
    // QSettings keeps what it could not write and would go on reporting it (and write it with
    // a later change): the old values go back in, so what this store reports is what the file
    // holds, and a later write carries nothing of this one.
    for (qsizetype i = 0; i < changes.size(); ++i) {
        if (before[i].isValid())
            m_settings->setValue(changes[i].key, before[i]);
        else
            m_settings->remove(changes[i].key);
    }
    emit writeFailed(failureReason());
    return false;
}

bool LocalStore::landed(const QList<Change> &changes)
{
    if (m_settings->status() == QSettings::NoError)
        return true;
    // An object keeps the first error it met for good, and the error of reading a damaged file
    // hides a failed write: a fresh object judges. Opening it syncs once more, writing what is
    // still waiting; when it reports no error and holds the new values, they are in the file.
    reopen();
    if (m_settings->status() != QSettings::NoError)
        return false;
    return std::all_of(changes.begin(), changes.end(), [this](const Change &change) {
        const QVariant now = m_settings->value(change.key);
        return change.value ? now.typeId() == QMetaType::QString && now.toString() == *change.value : !now.isValid();
    });
}

LocalStore::WriteFailure LocalStore::failureReason() const
{
    // The nearest folder that exists on the way to the settings file tells the file system.
    QFileInfo at(QFileInfo(m_settings->fileName()).absolutePath());
    while (!at.isDir() && !at.isRoot() && at.absolutePath() != at.absoluteFilePath())
        at = QFileInfo(at.absolutePath());
    const QStorageInfo volume(at.absoluteFilePath());
    // Replacing the file needs about its own size free again.
    const qint64 needed = QFileInfo(m_settings->fileName()).size() + 4096;
    if (volume.isValid() && volume.bytesAvailable() >= 0 && volume.bytesAvailable() < needed)
        return WriteFailure::DiskFull;
    return WriteFailure::NotWritable;
}

// ---- server address ------------------------------------------------------------------------

QString LocalStore::serverURL() const
{
    // A value of another type, or text that is blank after trimming, counts as not stored and
    // gives the default address.
    const QVariant value = m_settings->value(serverUrlKey);
    if (value.typeId() != QMetaType::QString)
        return quorlin::url::defaultServerURL();
    const QString text = trimmed(value.toString());
    if (text.isEmpty())
        return quorlin::url::defaultServerURL();
    return quorlin::url::normalizeServerURL(text);
}

bool LocalStore::setServerURL(const QString &value)
{
    if (quorlin::url::serverURLProblem(value))
        return false;
    if (!write(serverUrlKey, quorlin::url::normalizeServerURL(value)))
        return false;
    emit serverURLChanged();
    return true;
}

// ---- member ---------------------------------------------------------------------------------

std::optional<MemberProfile> LocalStore::sessionMember() const
{
    // An empty token is not enough to say there is no session: before tokenKnown() the start-up
    // read may still deliver one, or delete a leftover.
    if (!tokenKnown() || authToken().isEmpty())
        return std::nullopt;
    return member();
}

bool LocalStore::sessionForThisRunOnly() const
{
    return tokenKnown() && !authToken().isEmpty() && !m_tokens->persistent();
}

std::optional<MemberProfile> LocalStore::member() const
{
    const std::optional<QJsonDocument> doc = storedJson(m_settings->value(memberKey));
    if (!doc || !doc->isObject())
        return std::nullopt;
    return MemberProfile::decode(QJsonValue(doc->object()));
}

bool LocalStore::setMember(const std::optional<MemberProfile> &profile)
{
    std::optional<QJsonObject> encoded = profile ? profile->encode() : std::nullopt;
    if (!(encoded ? write(memberKey, compact(*encoded)) : remove(memberKey)))
        return false;
    emit memberChanged();
    return encoded.has_value() == profile.has_value();
}

// ---- watch history --------------------------------------------------------------------------

QList<WatchHistoryItem> LocalStore::watchHistory() const
{
    return dedupeHistory(storedList<WatchHistoryItem>(m_settings->value(watchHistoryKey)));
}

bool LocalStore::setWatchHistory(const QList<WatchHistoryItem> &items)
{
    QList<WatchHistoryItem> kept = dedupeHistory(items);
    if (kept.size() > maxHistory)
        kept.resize(maxHistory);
    const std::optional<QJsonArray> encoded = quorlin::json::encodeList(kept);
    if (!encoded)
        return false; // a value that cannot be written: the stored list stays
    if (!write(watchHistoryKey, compact(*encoded)))
        return false;
    emit watchHistoryChanged();
    return true;
}

// Keeps one entry per dedupe key, the one with the highest timestamp, and sorts newest first. With
// A at 5, B at 9 and A at 7, the second A replaces the first in place, giving A7, B9, and the sort
// gives B9, A7. On equal timestamps the entry met first stays.
QList<WatchHistoryItem> LocalStore::dedupeHistory(const QList<WatchHistoryItem> &items)
{
    QList<WatchHistoryItem> kept;
    // Positions stay valid because kept is only appended to or overwritten in place until the
    // sort, after which the index is no longer used.
    QHash<QString, qsizetype> index; // dedupe key -> position in kept
    kept.reserve(items.size());
    for (const WatchHistoryItem &item : items) {
        const QString key = item.dedupeKey();
        auto it = index.constFind(key);
        if (it == index.constEnd()) {
            index.insert(key, kept.size());
            kept.append(item);
        } else if (item.timestamp > kept[*it].timestamp) {
            kept[*it] = item;
        }
    }
    // The stable sort leaves entries with equal timestamps in their input order, which
    // upsertHistory() relies on when it prepends.
    std::stable_sort(kept.begin(), kept.end(), [](const WatchHistoryItem &a, const WatchHistoryItem &b) {
        return a.timestamp > b.timestamp;
    });
    return kept;
}

// Drops the old entry with the same key before adding the new one. Left to dedupeHistory(), an old
// entry with an equal or later timestamp could win over the new item. Being first, the item also
// leads any others with its timestamp, but the sort still places it by time, so an item older than
// 80 others is cut.
void LocalStore::upsertHistory(const WatchHistoryItem &item)
{
    QList<WatchHistoryItem> items = watchHistory();
    const QString key = item.dedupeKey();
    items.removeIf([&key](const WatchHistoryItem &e) { return e.dedupeKey() == key; });
    items.prepend(item);
    setWatchHistory(items);
}

void LocalStore::removeHistory(const WatchHistoryItem &item)
{
    QList<WatchHistoryItem> items = watchHistory();
    items.removeIf([&](const WatchHistoryItem &e) { return removedWith(e, item); });
    setWatchHistory(items);
}

// Zero ids and empty titles are skipped, otherwise every entry lacking them would match every
// other. The title test reaches further than the dedupe key: an entry keyed by content id also
// goes when only its title agrees.
bool LocalStore::removedWith(const WatchHistoryItem &entry, const WatchHistoryItem &removed)
{
    return (removed.serverId > 0 && entry.serverId == removed.serverId) || entry.dedupeKey() == removed.dedupeKey()
        || (!removed.title.isEmpty() && textEqualsIgnoringCase(entry.title, removed.title));
}

bool LocalStore::removedWith(const FavoriteItem &f, const FavoriteItem &item)
{
    return f == item || (item.id > 0 && f.id == item.id) || (item.contentId > 0 && f.contentId == item.contentId)
        || (!item.doubanId.isEmpty() && textEquals(f.doubanId, item.doubanId))
        || (!item.title.isEmpty() && textEqualsIgnoringCase(f.title, item.title));
}

// ---- favourites -----------------------------------------------------------------------------

QList<FavoriteItem> LocalStore::favorites() const
{
    return storedList<FavoriteItem>(m_settings->value(favoritesKey));
}

bool LocalStore::setFavorites(const QList<FavoriteItem> &items)
{
    QList<FavoriteItem> kept = items;
    if (kept.size() > maxFavorites)
        kept.resize(maxFavorites);
    const std::optional<QJsonArray> encoded = quorlin::json::encodeList(kept);
    if (!encoded)
        return false;
    if (!write(favoritesKey, compact(*encoded)))
        return false;
    emit favoritesChanged();
    return true;
}

void LocalStore::removeFavorite(const FavoriteItem &item)
{
    QList<FavoriteItem> items = favorites();
    items.removeIf([&](const FavoriteItem &f) { return removedWith(f, item); });
    setFavorites(items);
}

// The one test behind both the query and the toggle, so a toggle removes exactly the entries that
// made the film count as a favourite. It ignores the favourite's own id, which may be a title
// digest rather than a content id.
static bool favoriteMatches(const FavoriteItem &f, qint64 contentId, const QString &doubanId, const QString &title)
{
    return (contentId > 0 && f.contentId == contentId) || (!doubanId.isEmpty() && textEquals(doubanId, f.doubanId))
        || (!title.isEmpty() && textEqualsIgnoringCase(f.title, title));
}

bool LocalStore::isLocalFavorited(qint64 contentId, const QString &doubanId, const QString &title) const
{
    const QList<FavoriteItem> items = favorites();
    return std::any_of(items.begin(), items.end(), [&](const FavoriteItem &f) {
        return favoriteMatches(f, contentId, doubanId, title);
    });
}

qint64 LocalStore::titleDigest(const QString &title)
{
    const QByteArray hash = QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha256);
    quint64 value = 0;
    // Shifts in one byte at a time: 01 then 02 gives 0x0102. The quint8 cast matters where char is
    // signed, since a byte from 0x80 up would otherwise extend its sign over the bytes already
    // collected.
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | quint8(hash[i]);
    // Clears the sign bit, so a leading byte ff becomes 7f and the id cannot be negative.
    return qint64(value & 0x7fffffffffffffffULL);
}

bool LocalStore::toggleLocalFavorite(const FilmCard &film)
{
    QList<FavoriteItem> items = favorites();
    if (isLocalFavorited(film.id, film.doubanId, film.title)) {
        items.removeIf([&](const FavoriteItem &f) { return favoriteMatches(f, film.id, film.doubanId, film.title); });
        return !setFavorites(items);
    }
    FavoriteItem item = FavoriteItem::ofFilm(film);
    item.id = film.id > 0 ? film.id : titleDigest(film.title);
    item.createdAt = QDateTime::currentSecsSinceEpoch();
    items.prepend(item);
    return setFavorites(items);
}

// ---- search terms ---------------------------------------------------------------------------

QStringList LocalStore::searchHistory() const
{
    // Written as the text of a JSON array of strings: an INI file cannot tell a one-element
    // list from a plain string. A string list written by another tool is read as well, and so
    // is its one-element form, which the INI file keeps as a plain string.
    const QVariant value = m_settings->value(searchHistoryKey);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    const std::optional<QJsonDocument> doc = storedJson(value);
    if (!doc || !doc->isArray()) {
        // Only text that is not JSON at all counts as a single plain term. Text holding a JSON
        // object parses, is no array and gives an empty list.
        if (value.typeId() == QMetaType::QString && !doc && !value.toString().isEmpty())
            return {value.toString()};
        return {};
    }
    QStringList terms;
    for (const QJsonValue &v : doc->array()) {
        // One element that is not a string discards the whole list, not just that element.
        if (!v.isString())
            return {};
        terms.append(v.toString());
    }
    return terms;
}

bool LocalStore::setSearchHistory(const QStringList &terms)
{
    QJsonArray array;
    for (qsizetype i = 0; i < terms.size() && i < maxSearchTerms; ++i)
        array.append(terms[i]);
    if (!write(searchHistoryKey, compact(array)))
        return false;
    emit searchHistoryChanged();
    return true;
}

void LocalStore::addSearchHistory(const QString &term)
{
    const QString t = trimmed(term);
    if (t.isEmpty())
        return;
    QStringList terms = searchHistory();
    // A repeated term moves to the front in its new spelling: adding "dune" to "Alien", "Dune"
    // gives "dune", "Alien".
    terms.removeIf([&t](const QString &s) { return textEqualsIgnoringCase(s, t); });
    terms.prepend(t);
    setSearchHistory(terms);
}

// ---- token ----------------------------------------------------------------------------------

QString LocalStore::authToken() const
{
    return m_tokens->token();
}

void LocalStore::setAuthToken(const QString &token)
{
    // An unchanged token needs no second write, but only once the store has loaded; before that an
    // equal value says nothing about what is stored.
    if (token == m_tokens->token() && m_tokens->isLoaded())
        return;
    m_tokens->store(token);
    emit authTokenChanged();
}

// Loading alone is not enough: tokenReady() must also have begun to settle the token, so a
// leftover it is about to delete is not reported as a session.
bool LocalStore::tokenKnown() const
{
    return m_migrationStarted && m_tokens->isLoaded();
}

QCoro::Task<void> LocalStore::tokenReady()
{
    // Copied into the coroutine frame, because this object may be destroyed during the wait and
    // its members must not be read then.
    std::shared_ptr<bool> alive = m_alive;
    TokenStore *tokens = m_tokens;
    co_await tokens->ready();
    // The flag is tested first, since m_migrationStarted is itself a member. When several callers
    // wait, the first to resume settles the token and the others end here.
    if (!*alive || m_migrationStarted)
        co_return;
    // Set before any signal, so slots of authTokenChanged() already see tokenKnown() as true.
    m_migrationStarted = true;
    if (tokens->readTimedOut()) {
        emit authTokenChanged(); // known now: none for this run; nothing stored is touched
        co_return;
    }
    const QVariant legacy = m_settings->value(legacyTokenKey);
    const bool hasLegacy = legacy.typeId() == QMetaType::QString && !legacy.toString().isEmpty();
    if (!tokens->token().isEmpty()) {
        if (hasLegacy) {
            remove(legacyTokenKey); // the secret store holds the token: none stays in clear
        } else if (!member()) {
            // Every session stores its member at login and a logout removes it first, so a
            // token without a member is what a logout left when the secret store failed to
            // delete it. It never comes back as a session.
            tokens->store(QString());
        }
        emit authTokenChanged();
        co_return;
    }
    if (!hasLegacy) {
        emit authTokenChanged();
        co_return;
    }
    // Not awaited: tokenReady() ends without waiting for the secret store to confirm. QCoro tasks
    // start at once, so the signal inside has been sent by the time this call returns.
    migrateLegacyToken(alive);
}

// Starts the write, announces the token and only then waits for the result, so listeners are not
// held up by the secret store. After the wait the old key is compared with the value that was
// moved, and a different value found there is left alone.
QCoro::Task<void> LocalStore::migrateLegacyToken(std::shared_ptr<bool> alive)
{
    const QString legacy = m_settings->value(legacyTokenKey).toString();
    QCoro::Task<bool> write = m_tokens->store(legacy);
    emit authTokenChanged();
    const bool confirmed = co_await std::move(write);
    if (!*alive)
        co_return;
    // Emptied only once the secret store holds the token; otherwise tried again next start.
    if (confirmed && m_settings->value(legacyTokenKey).toString() == legacy)
        remove(legacyTokenKey);
}

void LocalStore::clearSession()
{
    m_tokens->store(QString());
    apply({{legacyTokenKey, std::nullopt}, {memberKey, std::nullopt}});
    emit authTokenChanged();
    emit memberChanged();
}
