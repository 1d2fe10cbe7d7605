#pragma once

// The one HTTP client of the content server. Every operation is a coroutine (QCoro::Task)
// started at once and giving a value: the catalogue and resource-site reads and the login give
// `Result<T>` (the record or a QuorlinError); the member's other operations never fail (they
// fall back to the local data, see below).
//
// Transport: one QNetworkAccessManager, and a fan-out lane of further managers
// (FanOutLane.h) for the resource-site searches, which go out to every site at once: one
// manager opens at most six connections to a host, so the lane adds managers until each search
// has a connection of its own, and lets them go (closing their connections) once no search is
// left. Every manager is configured alike and every request, on whichever manager, is built
// and sent by the one private send(). Every request carries "Accept: application/json",
// "User-Agent: QuorlinMac/1.0.1 (macOS)", "Authorization: Bearer <token>" while a token is
// stored (trimmed; no header for a blank token) and, on POST, "Content-Type: application/json".
// The address is the stored server address, "/" and the path without its outer slashes, read
// anew for every request.
//
// Time limits (Timeouts): the idle limit, which ends a call whose server stays silent, and the
// whole-transfer limit, which ends one that trickles; the request's own idle limit is longer
// than the client's and never decides. Both count from the moment the request has been sent
// (QNetworkReply::requestSent), so a call waiting for a free connection behind others does not
// use them up. While it waits, the idle limit guards the wait itself: it restarts whenever its
// manager finishes another request (the queue moved) or a connection for it starts, so a
// server that accepts nothing still fails in time. A call either limit ends fails as "请求超时".
//
// Size: an answer's body is taken up to answerSizeLimit bytes (64 MiB; settable for tests). A
// longer one, told by its Content-Length or found while it arrives, is not read further: the
// call fails as the transport error "响应过大" and nothing of the body is decoded. (Images go
// through the image cache, which has limits of its own.)
//
// Redirects are followed by the client itself (wire::redirectStep): a call without a body
// follows to another origin (scheme, host or port) without the Authorization header; a call
// with a body fails there, and any step from https down to http fails, with nothing sent; the
// same host moving from http to https on the default ports keeps the token and the body. The
// first request waits for the start-up read of the token.
//
// Answers: an HTTP status outside 200-299 gives serverError with the envelope's error text, or
// "HTTP <status>" when the body is no envelope; a success status needs an envelope with code 0
// or 200 and a payload, else serverError (or decodingError for a body that is no JSON object).
// A body below wire::inlineDecodeLimit is decoded on the calling thread (the hop to the thread
// pool would cost more than the decoding); larger ones (the home feed) on the thread pool. The
// store and the network managers are used on the thread of the client (the GUI thread).
//
// Cancelling: the screen calls take a CancelToken (CancelScope.h); cancelling it aborts their
// requests and ends them as cancelled.
//
// Member operations change the local copy first, call the server only while a token is
// stored, and ignore server failures. A list answer (history or favourites) replaces the local
// list only when its list was present and decoded completely (an empty list empties it).
//
// Destroying the client aborts its requests; a coroutine whose client is gone ends at once.

#include "ApiModels.h"
#include "CancelScope.h"
#include "CatalogQuery.h"
#include "FanOutLane.h"
#include "QuorlinError.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class LocalStore;
class QNetworkAccessManager;
class QNetworkReply;

class QuorlinClient : public QObject
{
    Q_OBJECT

public:
    struct Timeouts {
        std::chrono::milliseconds request{60000};  // the request's own idle limit, a backstop
        std::chrono::milliseconds idle{18000};     // silence before a call fails
        std::chrono::milliseconds resource{30000}; // the longest a whole transfer may take
    };
    // Query items in the order they are sent; an item with an empty value is left out.
    using Query = QList<QPair<QString, QString>>;

    static constexpr const char *userAgent = "QuorlinMac/1.0.1 (macOS)";
    static constexpr int maxRedirects = 10;
    // The longest answer body a call takes.
    static constexpr qint64 defaultAnswerSizeLimit = qint64(64) * 1024 * 1024;

    // The client takes the store as its child when it has no parent.
    explicit QuorlinClient(LocalStore *store, QObject *parent = nullptr);
    ~QuorlinClient() override;

    LocalStore *store() const { return m_store; }
    QNetworkAccessManager *network() const { return m_network; }
    const FanOutLane &fanOutLane() const { return m_lane; }

    void setTimeouts(Timeouts timeouts) { m_timeouts = timeouts; }
    Timeouts timeouts() const { return m_timeouts; }
    // Applies to the calls started from then on.
    void setAnswerSizeLimit(qint64 bytes) { m_answerSizeLimit = bytes; }
    qint64 answerSizeLimit() const { return m_answerSizeLimit; }

    // An address from an answer made absolute against the stored server address
    // (quorlin::url::resolveURL).
    QString resolveURL(const QString &text) const;

    // Aborts every request under way (each gives a transport error).
    void abortAll();

    // ---- catalogue and resource sites -------------------------------------------------------
    QCoro::Task<Result<HomeData>> getHome();
    QCoro::Task<Result<ChannelsData>> getChannels();
    QCoro::Task<Result<FilmPageData>> getFilms(FilmQuery query, int page, int limit, CancelToken cancel = {});
    QCoro::Task<Result<FilmPageData>> searchFilms(QString keyword, int page, int limit, CancelToken cancel = {});
    // The detail of a catalogue title, looked up by the card's id when it is 1 or more, else by
    // its Douban id and title; no other field of the card is sent.
    QCoro::Task<Result<FilmDetailData>> getFilmDetail(FilmCard lookup, CancelToken cancel = {});
    QCoro::Task<Result<QList<VodSourceInfo>>> getVodSources();
    // The resource-site items the server matches to the film: it sends the film's id, Douban id,
    // title and year.
    QCoro::Task<Result<QList<VodMatchResult>>> matchVod(FilmCard film, MatchMode::Mode mode);
    // Goes out through the fan-out lane: as many of these at once each get a connection.
    QCoro::Task<Result<QList<VodDramaItem>>> searchVodBySource(QString sourceKey, QString keyword, int page,
                                                               int limit, CancelToken cancel = {});
    QCoro::Task<Result<VodDetailData>> getVodDetail(VodItemRef item, CancelToken cancel = {});
    QCoro::Task<Result<VodParseData>> parseVod(QString sourceKey, QString url);
    QCoro::Task<Result<AppUpdateInfo>> getAppVersion(QString platform);

    // ---- member -----------------------------------------------------------------------------
    // The cached profile on failure; nothing without a token.
    QCoro::Task<std::optional<MemberProfile>> refreshMember();
    QCoro::Task<Result<MemberProfile>> loginWithPassword(QString email, QString password);
    QCoro::Task<void> logout();
    // Tells a server being left that its session ends: its logout, sent to `serverURL` with
    // that server's own `token` (nothing for a blank token), ended after `limit` whatever the
    // server does. The session on this machine is not touched.
    QCoro::Task<void> endServerSession(QString serverURL, QString token, std::chrono::milliseconds limit);
    QCoro::Task<QList<FavoriteItem>> getFavorites();
    QCoro::Task<bool> toggleFavorite(FilmCard film);
    QCoro::Task<void> deleteFavoriteItem(FavoriteItem item);
    QCoro::Task<void> clearFavorites(QList<FavoriteItem> knownItems);
    QCoro::Task<QList<WatchHistoryItem>> getHistory();
    QCoro::Task<void> deleteHistoryItem(WatchHistoryItem item);
    QCoro::Task<void> clearHistory();
    QCoro::Task<void> saveHistoryItem(WatchHistoryItem item);

    // The answer of one request before evaluation (public for the evaluation helpers).
    struct RawAnswer {
        int status = 0;         // HTTP status; 0 when no HTTP answer arrived
        QByteArray body;
        bool transportFailed = false;
        int networkError = 0;   // QNetworkReply::NetworkError of a transport failure
        QString errorText;
    };

private:
    friend struct QuorlinClientCore;

    // The one place a request is built and sent, on the manager given (the client's own or one
    // of the lane's).
    // `session`, when given, is the server address and token the request goes out with instead
    // of the stored ones (the logout of a server being left).
    struct Session {
        QString serverURL;
        QString token;
    };
    QCoro::Task<Result<RawAnswer>> send(QNetworkAccessManager *manager, CancelToken cancel, QByteArray verb,
                                        QString path, Query query, std::optional<QByteArray> body,
                                        std::optional<Session> session = std::nullopt);
    // What every manager of the client is set up with.
    void configureManager(QNetworkAccessManager *manager) const;
    QCoro::Task<void> syncHistoryItems(QList<WatchHistoryItem> items);
    QCoro::Task<void> syncLocalDataToCloud();
    bool hasToken() const;

    LocalStore *m_store;
    QNetworkAccessManager *m_network;
    FanOutLane m_lane;
    Timeouts m_timeouts;
    qint64 m_answerSizeLimit = defaultAnswerSizeLimit;
    QSet<QNetworkReply *> m_replies;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
