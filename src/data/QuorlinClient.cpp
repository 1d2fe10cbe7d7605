#include "QuorlinClient.h"

#include "Diagnostics.h"
#include "LocalStore.h"
#include "QuorlinClientCore.h"
#include "TextRules.h"
#include "UrlRules.h"

#include <QCoreApplication>
#include <QPromise>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <limits>
#include <optional>

using quorlin::text::trimmed;

// ---- body writer ----------------------------------------------------------------------------

namespace quorlin::wire {

static QByteArray jsonText(const QJsonValue &value)
{
    QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

void BodyWriter::key(const char *k)
{
    m_out += m_out.isEmpty() ? "{" : ",";
    m_out += jsonText(QString::fromUtf8(k));
    m_out += ':';
}

BodyWriter &BodyWriter::add(const char *k, const QString &value)
{
    key(k);
    m_out += jsonText(value);
    return *this;
}

BodyWriter &BodyWriter::add(const char *k, qint64 value)
{
    key(k);
    m_out += QByteArray::number(value);
    return *this;
}

BodyWriter &BodyWriter::add(const char *k, bool value)
{
    key(k);
    m_out += value ? "true" : "false";
    return *this;
}

BodyWriter &BodyWriter::addReal(const char *k, double value)
{
    if (!std::isfinite(value)) {
        m_failed = true;
        return *this;
    }
    key(k);
    m_out += jsonText(value);
    return *this;
}

BodyWriter &BodyWriter::addJson(const char *k, const std::optional<QByteArray> &value)
{
    if (!value) {
        m_failed = true;
        return *this;
    }
    key(k);
    m_out += *value;
    return *this;
}

BodyWriter &BodyWriter::addIds(const char *k, const QList<qint64> &ids)
{
    QByteArray out = "[";
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i)
            out += ',';
        out += QByteArray::number(ids[i]);
    }
    out += ']';
    return addJson(k, out);
}

std::optional<QByteArray> BodyWriter::result() const
{
    if (m_failed)
        return std::nullopt;
    return m_out.isEmpty() ? QByteArray("{}") : m_out + '}';
}

std::optional<QByteArray> jsonArray(const QList<std::optional<QByteArray>> &elements)
{
    QByteArray out = "[";
    bool first = true;
    for (const auto &e : elements) {
        if (!e)
            return std::nullopt;
        if (!first)
            out += ',';
        first = false;
        out += *e;
    }
    out += ']';
    return out;
}

Result<Done> evaluateVoid(const QuorlinClient::RawAnswer &raw)
{
    if (raw.transportFailed)
        return QuorlinError::transport(raw.networkError, raw.errorText);
    const auto envelope = ApiEnvelope<EmptyPayload>::decode(raw.body);
    if (raw.status != 0 && (raw.status < 200 || raw.status > 299)) {
        if (envelope)
            return QuorlinError::serverError(envelope->errorText());
        return QuorlinError::serverError(QStringLiteral("HTTP ") + QString::number(raw.status));
    }
    if (!envelope || envelope->code == 0 || envelope->code == 200)
        return Done{};
    return QuorlinError::serverError(envelope->errorText());
}

RedirectStep redirectStep(const QUrl &origin, const QUrl &from, const QUrl &to, bool carriesBody)
{
    const auto isScheme = [](const QUrl &url, QLatin1String scheme) {
        return url.scheme().compare(scheme, Qt::CaseInsensitive) == 0;
    };
    const QLatin1String http("http"), https("https");
    if (!to.isValid() || !(isScheme(to, http) || isScheme(to, https)))
        return RedirectStep::Refuse;
    if ((isScheme(from, https) || isScheme(origin, https)) && isScheme(to, http))
        return RedirectStep::Refuse;
    const bool upgrade = isScheme(origin, http) && origin.port(80) == 80 && isScheme(to, https) && to.port(443) == 443
        && origin.host().compare(to.host(), Qt::CaseInsensitive) == 0;
    if (quorlin::url::sameOrigin(origin, to) || upgrade)
        return RedirectStep::Follow;
    return carriesBody ? RedirectStep::Refuse : RedirectStep::FollowWithoutToken;
}

} // namespace quorlin::wire

QCoro::Task<Result<Done>> QuorlinClientCore::postVoid(QuorlinClient *client, QString path, std::optional<QByteArray> body)
{
    Result<QuorlinClient::RawAnswer> raw = co_await client->send(client->m_network, {}, "POST", path, {},
                                                                 std::move(body));
    if (!raw) {
        noteFailure("POST", path, 0, raw.error());
        co_return raw.error();
    }
    const int status = raw->status;
    Result<Done> result;
    if (raw->body.size() < quorlin::wire::inlineDecodeLimit)
        result = quorlin::wire::evaluateVoid(raw.value());
    else
        result = co_await QtConcurrent::run(&quorlin::wire::evaluateVoid, std::move(raw.value()));
    if (!result)
        noteFailure("POST", path, status, result.error());
    co_return result;
}

void QuorlinClientCore::noteFailure(const char *verb, const QString &path, int status, const QuorlinError &error)
{
    const bool cancelled = error.isTransport() && error.networkError() == QNetworkReply::OperationCanceledError;
    if (cancelled ? !quorlinHttp().isDebugEnabled() : !quorlinHttp().isWarningEnabled())
        return;
    // Paths carry no query (its items go separately and never reach this line); whatever
    // follows a "?" is cut all the same.
    QString shown = path.section(QLatin1Char('?'), 0, 0);
    while (shown.startsWith(QLatin1Char('/')))
        shown.remove(0, 1);
    QByteArray kind;
    switch (error.kind()) {
    case QuorlinError::Kind::ServerError:
        kind = "refused by the server";
        break;
    case QuorlinError::Kind::InvalidURL:
        kind = "no usable server address";
        break;
    case QuorlinError::Kind::DecodingError:
        kind = "answer is no JSON object";
        break;
    case QuorlinError::Kind::Encoding:
        kind = "body cannot be written";
        break;
    case QuorlinError::Kind::Transport: {
        const char *name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error.networkError());
        kind = "transport " + (name ? QByteArray(name) : QByteArray::number(error.networkError()));
        break;
    }
    case QuorlinError::Kind::None:
        kind = "unknown";
        break;
    }
    if (status != 0)
        kind = "HTTP " + QByteArray::number(status) + ", " + kind;
    const QByteArray where = QByteArray(verb) + " /" + shown.toUtf8();
    if (cancelled)
        qCDebug(quorlinHttp, "%s ended: %s", where.constData(), kind.constData());
    else
        qCWarning(quorlinHttp, "%s failed: %s", where.constData(), kind.constData());
}

QuorlinError QuorlinClientCore::gone()
{
    return QuorlinError::transport(QNetworkReply::OperationCanceledError,
                                   QCoreApplication::translate("QNetworkReplyHttpImpl", "Operation canceled"));
}

// ---- client ---------------------------------------------------------------------------------

QuorlinClient::QuorlinClient(LocalStore *store, QObject *parent)
    : QObject(parent), m_store(store), m_network(new QNetworkAccessManager(this)),
      m_lane(this, [this](QNetworkAccessManager *manager) { configureManager(manager); })
{
    if (m_store && !m_store->parent())
        m_store->setParent(this);
    configureManager(m_network);
}

void QuorlinClient::configureManager(QNetworkAccessManager *manager) const
{
    // Redirects are the client's own (send()); the limits are the client's own timers.
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    manager->setTransferTimeout(0);
    if (manager != m_network) {
        // One cookie jar for every manager, kept by the client's own.
        manager->setCookieJar(m_network->cookieJar());
        m_network->cookieJar()->setParent(m_network);
    }
}

QuorlinClient::~QuorlinClient()
{
    *m_alive = false;
    abortAll();
}

void QuorlinClient::abortAll()
{
    const QSet<QNetworkReply *> replies = m_replies;
    for (QNetworkReply *reply : replies)
        reply->abort();
}

QString QuorlinClient::resolveURL(const QString &text) const
{
    return quorlin::url::resolveURL(text, m_store->serverURL());
}

namespace {

bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    // Errors Qt derives from the HTTP status of an answer that did arrive.
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || error == QNetworkReply::ProtocolInvalidOperationError
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError)
        || error == QNetworkReply::ProxyAuthenticationRequiredError;
}

// The client's own idle and whole-transfer limits end a call as a time-out of the request.
QString timeoutText()
{
    return QString::fromUtf8("请求超时");
}

// An answer over the size limit ends the call with this.
QuorlinError tooLargeError()
{
    return QuorlinError::transport(QNetworkReply::UnknownContentError, QString::fromUtf8("响应过大"));
}

// Awaits the end of a reply: resumes right in its finished signal (no extra trip through the
// event loop), or when the reply is destroyed before it finished.
class ReplyFinished
{
public:
    explicit ReplyFinished(QNetworkReply *reply) : m_reply(reply), m_state(std::make_shared<State>()) {}
    bool await_ready() const { return m_reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        std::shared_ptr<State> state = m_state;
        const auto resume = [handle, state] {
            if (state->resumed)
                return;
            state->resumed = true;
            QObject::disconnect(state->finished);
            QObject::disconnect(state->destroyed);
            handle.resume();
        };
        state->finished = QObject::connect(m_reply, &QNetworkReply::finished, resume);
        state->destroyed = QObject::connect(m_reply, &QObject::destroyed, resume);
    }
    void await_resume() {}

private:
    struct State {
        bool resumed = false;
        QMetaObject::Connection finished;
        QMetaObject::Connection destroyed;
    };
    QNetworkReply *m_reply;
    std::shared_ptr<State> m_state;
};

}

namespace {

// The limits of one call: the idle limit, and the whole-transfer deadline, which starts when
// the call's first request has been sent.
struct CallClock {
    CallClock(std::chrono::milliseconds idle, std::chrono::milliseconds whole) : idle(idle), whole(whole) {}
    std::chrono::milliseconds idle;
    std::chrono::milliseconds whole;
    std::optional<QDeadlineTimer> deadline;
};

// Watches one request of a call and aborts it when a limit is reached:
// - until the request has been sent, the idle limit guards its wait for a connection; it
//   starts again whenever the manager finishes another request (a connection came free) or a
//   connection for this request starts;
// - from requestSent on, the idle limit between signs of life (sent, headers, body bytes),
//   and the call's whole-transfer deadline.
// A sign of life only notes the time; the one timer, when it fires, sees how much of each
// limit is left and waits for the rest, so a request costs one timer start however many
// signs of life it gives. The timer and the connections are the reply's children: they end
// with it.
// The size limit: a Content-Length over it, or more body than it arriving, aborts the request
// at once.
class RequestLimits
{
public:
    RequestLimits(QNetworkReply *reply, QNetworkAccessManager *manager, std::shared_ptr<CallClock> clock,
                  qint64 maxBytes)
        : m_state(std::make_shared<State>())
    {
        State *state = m_state.get();
        state->reply = reply;
        state->clock = std::move(clock);
        state->sinceLife.start();
        state->timer = new QTimer(reply);
        state->timer->setSingleShot(true);
        state->timer->setTimerType(Qt::PreciseTimer);
        std::shared_ptr<State> keep = m_state;
        QObject::connect(state->timer, &QTimer::timeout, reply, [keep] { keep->check(); });
        const auto alive = [keep] { keep->sinceLife.start(); };
        state->queueMoved = QObject::connect(manager, &QNetworkAccessManager::finished, state->timer, alive);
        QObject::connect(reply, &QNetworkReply::socketStartedConnecting, state->timer, alive);
        QObject::connect(reply, &QNetworkReply::requestSent, state->timer, [keep] {
            QObject::disconnect(keep->queueMoved);
            keep->sinceLife.start();
            if (!keep->clock->deadline) {
                keep->clock->deadline = QDeadlineTimer(keep->clock->whole);
                if (keep->clock->whole < keep->clock->idle)
                    keep->check(); // the deadline comes before the timer would fire
            }
        });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, state->timer, alive);
        QObject::connect(reply, &QNetworkReply::downloadProgress, state->timer, alive);
        if (maxBytes > 0) {
            QObject::connect(reply, &QNetworkReply::metaDataChanged, state->timer, [keep, maxBytes] {
                const QVariant length = keep->reply->header(QNetworkRequest::ContentLengthHeader);
                if (length.isValid() && length.toLongLong() > maxBytes)
                    keep->endTooLarge();
            });
            QObject::connect(reply, &QNetworkReply::downloadProgress, state->timer,
                             [keep, maxBytes](qint64 received, qint64) {
                                 if (received > maxBytes || keep->reply->bytesAvailable() > maxBytes)
                                     keep->endTooLarge();
                             });
        }
        state->timer->start(int(std::min<qint64>(state->clock->idle.count(), std::numeric_limits<int>::max())));
    }

    // A time limit ended the request.
    bool ended() const { return m_state->ended; }
    // The size limit ended the request.
    bool tooLarge() const { return m_state->tooLarge; }
    void stop() const { m_state->timer->stop(); }

private:
    struct State {
        QNetworkReply *reply = nullptr;
        QTimer *timer = nullptr;
        std::shared_ptr<CallClock> clock;
        QMetaObject::Connection queueMoved;
        QElapsedTimer sinceLife;
        bool ended = false;
        bool tooLarge = false;

        void endTooLarge()
        {
            if (reply->isFinished())
                return;
            tooLarge = true;
            reply->abort();
        }

        // Ends the request when a limit is used up, else waits for what is left of them.
        void check()
        {
            if (reply->isFinished())
                return;
            qint64 left = clock->idle.count() - sinceLife.elapsed();
            if (clock->deadline)
                left = std::min(left, clock->deadline->remainingTime());
            if (left <= 0) {
                ended = true;
                reply->abort();
                return;
            }
            timer->start(int(std::min<qint64>(left, std::numeric_limits<int>::max())));
        }
    };
    std::shared_ptr<State> m_state;
};

QByteArray percentEncoded(const QString &text)
{
    // Everything but the unreserved characters, so "+", "&", "=", "#" and "%" arrive as sent.
    return QUrl::toPercentEncoding(text);
}

} // namespace

QCoro::Task<Result<QuorlinClient::RawAnswer>> QuorlinClient::send(QNetworkAccessManager *manager, CancelToken cancel,
                                                                  QByteArray verb, QString path, Query query,
                                                                  std::optional<QByteArray> body,
                                                                  std::optional<Session> session)
{
    std::shared_ptr<bool> alive = m_alive;
    const auto gone = &QuorlinClientCore::gone;
    if (cancel.isCancelled())
        co_return gone();
    if (!m_store->tokenKnown()) {
        co_await m_store->tokenReady();
        if (!*alive || cancel.isCancelled())
            co_return gone();
    }

    // The address: server address, "/", the path without its outer slashes.
    qsizetype from = 0, to = path.size();
    while (from < to && path[from] == QLatin1Char('/'))
        ++from;
    while (to > from && path[to - 1] == QLatin1Char('/'))
        --to;
    const QString base = session ? session->serverURL : m_store->serverURL();
    const QString address = base + QLatin1Char('/') + path.mid(from, to - from);
    QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        co_return QuorlinError::invalidURL();
    QByteArray encodedQuery;
    for (const auto &item : query) {
        if (item.second.isEmpty())
            continue;
        if (!encodedQuery.isEmpty())
            encodedQuery += '&';
        encodedQuery += percentEncoded(item.first) + '=' + percentEncoded(item.second);
    }
    if (!encodedQuery.isEmpty()) {
        url.setQuery(QString::fromLatin1(encodedQuery), QUrl::StrictMode);
        if (!url.isValid())
            co_return QuorlinError::invalidURL();
    }
    if (verb == "POST" && !body)
        co_return QuorlinError::encoding();

    const QString token = trimmed(session ? session->token : m_store->authToken());
    const QUrl origin = url;
    const bool carriesBody = verb == "POST";
    bool withToken = true;
    // The whole-transfer limit runs from the first request of the call being sent; it spans
    // the redirects that follow.
    const auto clock = std::make_shared<CallClock>(std::min(m_timeouts.request, m_timeouts.idle), m_timeouts.resource);

    for (int redirects = 0;; ++redirects) {
        QNetworkRequest request(url);
        request.setRawHeader("Accept", "application/json");
        request.setRawHeader("User-Agent", userAgent);
        if (!token.isEmpty() && withToken)
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply;
        if (verb == "POST") {
            request.setRawHeader("Content-Type", "application/json");
            reply = manager->post(request, *body);
        } else {
            reply = manager->get(request);
        }
        m_replies.insert(reply);
        cancel.watch(reply);
        const RequestLimits limits(reply, manager, clock, m_answerSizeLimit);
        QPointer<QNetworkReply> guard(reply);
        ReplyFinished finished(reply);
        co_await finished;
        if (*alive)
            m_replies.remove(reply);
        if (!guard || !*alive)
            co_return gone();
        limits.stop();
        reply->deleteLater();
        if (cancel.isCancelled())
            co_return gone();
        if (limits.ended())
            co_return QuorlinError::transport(QNetworkReply::TimeoutError, timeoutText());
        if (limits.tooLarge())
            co_return tooLargeError();

        const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = statusAttr.isValid() ? statusAttr.toInt() : 0;
        const QNetworkReply::NetworkError error = reply->error();
        if (error != QNetworkReply::NoError && !(status > 0 && isHttpStatusError(error)))
            co_return QuorlinError::transport(error, reply->errorString());
        if (status >= 300 && status <= 399 && status != 304 && reply->hasRawHeader("Location")) {
            if (redirects >= maxRedirects)
                co_return QuorlinError::transport(QNetworkReply::TooManyRedirectsError,
                                                  QCoreApplication::translate("QHttp", "Too many redirects"));
            const QUrl next = reply->url().resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
            if (!next.isValid() || (next.scheme() != QLatin1String("http") && next.scheme() != QLatin1String("https")))
                co_return QuorlinError::transport(QNetworkReply::ProtocolUnknownError, reply->errorString());
            // A call that carried a body is judged as such also after a 303 turned it into a GET:
            // the answer of another server to it is never taken.
            const quorlin::wire::RedirectStep step = quorlin::wire::redirectStep(origin, url, next, carriesBody);
            if (step == quorlin::wire::RedirectStep::Refuse)
                co_return QuorlinError::transport(QNetworkReply::InsecureRedirectError,
                                                  QCoreApplication::translate("QHttp", "Insecure redirect"));
            withToken = step == quorlin::wire::RedirectStep::Follow;
            if (status == 303 || ((status == 301 || status == 302) && verb == "POST")) {
                verb = "GET";
                body.reset();
            }
            url = next;
            continue;
        }
        if (m_answerSizeLimit > 0 && reply->bytesAvailable() > m_answerSizeLimit)
            co_return tooLargeError();
        RawAnswer answer;
        answer.status = status;
        answer.body = reply->readAll();
        co_return answer;
    }
}
