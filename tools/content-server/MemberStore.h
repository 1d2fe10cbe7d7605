#pragma once

// The one test account and what the server keeps for it, in memory: the bearer tokens of its
// logins, its watch history and its favourites. History entries and favourites are held in
// their answer form (JSON objects with every key of the records).

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

class MemberStore
{
public:
    MemberStore(QString email, QString password);
    void setBaseUrl(const QString &base) { m_baseUrl = base; }

    // A new token for the right e-mail (any letter case, blanks around it ignored) and
    // password, else the empty text.
    QString login(const QString &email, const QString &password);
    bool isValid(const QString &token) const;
    void logout(const QString &token);

    QJsonObject profile() const;

    // Watch history, newest first.
    QJsonArray history() const;
    // Merges the sent entries (one per title: same catalogue id, else same site and item,
    // else the same title in any letter case; a newer or equal timestamp replaces the entry).
    void syncHistory(const QJsonArray &items);
    int deleteHistory(const QList<qint64> &ids, bool all);
    QJsonObject historyEntryFor(qint64 contentId, const QString &title) const;

    // Favourites, newest first.
    QJsonArray favorites(int page, int limit, qint64 *total) const;
    bool isFavorite(qint64 contentId, const QString &doubanId, const QString &title) const;
    // Adds the favourite or removes it; gives the favourite's state after the toggle and the
    // added item.
    bool toggleFavorite(const QJsonObject &body, QJsonObject *item);
    void syncFavorites(const QJsonArray &items);
    int deleteFavorites(const QList<qint64> &ids);

    void seed(const QList<QJsonObject> &history, const QList<QJsonObject> &favorites);

    static qint64 intOf(const QJsonValue &v);
    static double realOf(const QJsonValue &v);
    static QString textOf(const QJsonValue &v);

private:
    qsizetype findHistory(const QJsonObject &entry) const;
    qsizetype findFavorite(qint64 contentId, const QString &doubanId, const QString &title) const;
    QJsonObject historyFromSync(const QJsonObject &sent, qint64 serverId) const;
    QJsonObject favoriteFromBody(const QJsonObject &sent, qint64 id) const;

    QString m_email;
    QString m_password;
    QString m_baseUrl;
    QSet<QString> m_tokens;
    QList<QJsonObject> m_history;
    QList<QJsonObject> m_favorites;
    qint64 m_nextHistoryId = 501;
    qint64 m_nextFavoriteId = 801;
};
