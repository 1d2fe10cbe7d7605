#pragma once

// What the client remembers on this machine between runs: the server address, the member's
// cached profile, the watch history, the favourites and the recent search terms, in the
// settings file ("quorlin.mac.*" keys), and the bearer token in the platform's secret store
// (TokenStore).
//
// The store keeps no copy of a stored value: every read goes to the settings and decodes, every
// write encodes, writes and syncs the file at once (the process may be killed at any time).
// Every write is checked: one that does not reach the file (a full disk, a folder that cannot
// be written) is taken back, so the store goes on reporting what the file holds, and
// writeFailed() tells why. The settings file is readable by its owner only. Lists are capped
// on write (history 80, favourites 200, search terms 16); the getters give what is stored.
// Used from the GUI thread.

#include "ApiModels.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QSettings;
class TokenStore;

class LocalStore : public QObject
{
    Q_OBJECT

public:
    static constexpr int maxHistory = 80;
    static constexpr int maxFavorites = 200;
    static constexpr int maxSearchTerms = 16;

    // Why a write did not reach the settings file.
    enum class WriteFailure {
        DiskFull,    // the settings folder's file system has no room left
        NotWritable, // anything else: no write permission, the folder is gone or not a folder
    };
    Q_ENUM(WriteFailure)
    // The message the application shows for it ("无法保存到本机：…").
    static QString writeFailureText(WriteFailure reason);

    // The user's own settings (QSettings native format, user scope, "Quorlin"/"Quorlin") and
    // the secret-store item "Quorlin"/"auth_token".
    explicit LocalStore(QObject *parent = nullptr);
    // The settings in an INI file of its own (tests, tools); tokens may be given or made.
    explicit LocalStore(const QString &settingsFile, TokenStore *tokens = nullptr, QObject *parent = nullptr);
    ~LocalStore() override;

    QString settingsFile() const;

    // The stored address, normalised on every read (quorlin::url::normalizeServerURL); the
    // default address when none is stored.
    QString serverURL() const;
    // Stores the normalised address; an address quorlin::url::serverURLProblem refuses is not
    // stored. True when the address is stored.
    bool setServerURL(const QString &value);

    // The cached member record, whether or not a session exists.
    std::optional<MemberProfile> member() const;
    // True when the file holds the new value.
    bool setMember(const std::optional<MemberProfile> &profile);

    // The session: a token is held, from the secret store or for this run only (the secret
    // store refused its write). Both change with authTokenChanged(), which also comes once
    // when the start-up read of the token has ended.
    // The cached member while a session exists; nothing before the token is known, or without
    // a token (the cached record then stays stored).
    std::optional<MemberProfile> sessionMember() const;
    // True while the session's token lives in memory only and ends with this run.
    bool sessionForThisRunOnly() const;

    // The list setters give true when the file holds the new list.
    // De-duplicated, newest first.
    QList<WatchHistoryItem> watchHistory() const;
    bool setWatchHistory(const QList<WatchHistoryItem> &items);

    QList<FavoriteItem> favorites() const;
    bool setFavorites(const QList<FavoriteItem> &items);

    QStringList searchHistory() const;
    bool setSearchHistory(const QStringList &terms);
    void addSearchHistory(const QString &term);

    // The bearer token in memory ("" when none); valid once tokenReady() has ended.
    QString authToken() const;
    // A non-empty token replaces the stored one; "" deletes it.
    void setAuthToken(const QString &token);
    // Reads the token once (starting the read when nobody did) and settles it: a token left
    // under the old settings key moves into the secret store (the old key is emptied only
    // after the secret store confirmed the write, and at once when the secret store already
    // holds a token); a stored token without a cached member and without an old-key value is
    // what a failed logout left and is deleted before use. Ends when the token is known, with
    // authTokenChanged().
    QCoro::Task<void> tokenReady();
    // True once tokenReady() has nothing left to wait for.
    bool tokenKnown() const;
    TokenStore *tokenStore() const { return m_tokens; }

    void upsertHistory(const WatchHistoryItem &item);
    // Removes every entry removedWith(entry, item) names; the others keep their order.
    void removeHistory(const WatchHistoryItem &item);
    void removeFavorite(const FavoriteItem &item);
    // Whether removing `removed` takes `entry` with it: the same server id (when above 0), the
    // same dedupe key, or the same non-empty title ignoring case (titles as stored).
    static bool removedWith(const WatchHistoryItem &entry, const WatchHistoryItem &removed);
    // The same for favourites: the very entry, or the same id or content id (when above 0),
    // the same non-empty Douban id, or the same non-empty title ignoring case.
    static bool removedWith(const FavoriteItem &entry, const FavoriteItem &removed);
    bool isLocalFavorited(qint64 contentId, const QString &doubanId, const QString &title) const;
    // The state now stored: true when the film is a favourite (a failed write leaves the old one).
    bool toggleLocalFavorite(const FilmCard &film);
    // Deletes the token (secret store and old settings key) and the cached member.
    void clearSession();

    static QList<WatchHistoryItem> dedupeHistory(const QList<WatchHistoryItem> &items);
    // Id of a local favourite of a title without catalogue id: the first 8 bytes of the
    // SHA-256 of the title's UTF-8, big-endian, masked to a non-negative 63-bit value.
    static qint64 titleDigest(const QString &title);

    // Settings keys.
    static const QString serverUrlKey;
    static const QString memberKey;
    static const QString watchHistoryKey;
    static const QString favoritesKey;
    static const QString searchHistoryKey;
    static const QString legacyTokenKey;

signals:
    void serverURLChanged();
    void memberChanged();
    void watchHistoryChanged();
    void favoritesChanged();
    void searchHistoryChanged();
    void authTokenChanged();
    // A write did not reach the settings file and was taken back (once per write). The
    // value's own change signal does not come then: nothing stored changed.
    void writeFailed(LocalStore::WriteFailure reason);

private:
    // One key's new value: a text, or nothing to remove the key.
    struct Change {
        QString key;
        std::optional<QString> value;
    };
    bool write(const QString &key, const QString &value);
    bool remove(const QString &key);
    // The one write path: applies the changes, syncs the file and checks that they got there;
    // when they did not, puts the values read before back and emits writeFailed().
    bool apply(const QList<Change> &changes);
    bool landed(const QList<Change> &changes);
    void reopen();
    WriteFailure failureReason() const;
    QCoro::Task<void> migrateLegacyToken(std::shared_ptr<bool> alive);

    std::function<std::unique_ptr<QSettings>()> m_open;
    std::unique_ptr<QSettings> m_settings;
    TokenStore *m_tokens = nullptr;
    bool m_migrationStarted = false;
    bool m_migrationDone = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
