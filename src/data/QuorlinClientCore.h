#pragma once

// Inside the client: the evaluation of answers, the request-body writer and the three core
// operations get / post / postVoid that every endpoint goes through.

#include "QuorlinClient.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace quorlin::wire {

// A JSON object written in the order its fields are added (the order the server's bodies
// declare them). A real that is not finite fails the whole body.
class BodyWriter
{
public:
    BodyWriter &add(const char *key, const QString &value);
    BodyWriter &add(const char *key, qint64 value);
    BodyWriter &add(const char *key, int value) { return add(key, qint64(value)); }
    BodyWriter &add(const char *key, bool value);
    BodyWriter &addReal(const char *key, double value);
    // value is JSON text already written (an array or object), or nothing when it failed.
    BodyWriter &addJson(const char *key, const std::optional<QByteArray> &value);
    BodyWriter &addIds(const char *key, const QList<qint64> &ids);
    std::optional<QByteArray> result() const;

private:
    void key(const char *key);
    QByteArray m_out;
    bool m_failed = false;
};

// A JSON array of written elements; fails when one of them failed.
std::optional<QByteArray> jsonArray(const QList<std::optional<QByteArray>> &elements);

// Evaluation of an answer that carries a payload of type T.
template <typename T>
Result<T> evaluatePayload(const QuorlinClient::RawAnswer &raw)
{
    if (raw.transportFailed)
        return QuorlinError::transport(raw.networkError, raw.errorText);
    if (raw.status != 0 && (raw.status < 200 || raw.status > 299)) {
        if (const auto envelope = ApiEnvelope<EmptyPayload>::decode(raw.body))
            return QuorlinError::serverError(envelope->errorText());
        return QuorlinError::serverError(QStringLiteral("HTTP ") + QString::number(raw.status));
    }
    auto envelope = ApiEnvelope<T>::decode(raw.body);
    if (!envelope)
        return QuorlinError::decodingError();
    if (envelope->code != 0 && envelope->code != 200)
        return QuorlinError::serverError(envelope->errorText());
    if (!envelope->data)
        return QuorlinError::serverError(envelope->errorText());
    return std::move(*envelope->data);
}

// Evaluation of an answer whose payload is not read.
Result<Done> evaluateVoid(const QuorlinClient::RawAnswer &raw);

// What the client does with one redirect of a call first sent to `origin`, now at `from`
// and sent on to `to`:
// - Refuse (a transport error, nothing sent to `to`): a scheme other than http or https; any
//   step from https down to http; a call that carries a body leaving the origin.
// - Follow with the call's token: the origin itself, or the same host moved from http on its
//   default port up to https on its default port.
// - Follow without the token: a call without a body going to another origin.
enum class RedirectStep { Follow, FollowWithoutToken, Refuse };
RedirectStep redirectStep(const QUrl &origin, const QUrl &from, const QUrl &to, bool carriesBody);

// Bodies shorter than this are decoded on the calling thread, longer ones on the thread pool:
// the size at which decoding starts to cost the calling thread more than handing the work to
// the pool and taking the result back (bench/http measures both side by side). The channel list
// and a search page fall below, the home feed above.
inline constexpr qsizetype inlineDecodeLimit = 8 * 1024;

// Evaluates raw on the calling thread or on the pool, by the size of its body.
template <typename T>
QCoro::Task<Result<T>> decodeAnswer(QuorlinClient::RawAnswer raw)
{
    if (raw.body.size() < inlineDecodeLimit)
        co_return evaluatePayload<T>(raw);
    co_return co_await QtConcurrent::run(&evaluatePayload<T>, std::move(raw));
}

} // namespace quorlin::wire

// The core operations (a struct so that the templates can reach the client's private send()).
// A call goes out on the client's own manager unless given one of the fan-out lane's.
struct QuorlinClientCore {
    template <typename T>
    static QCoro::Task<Result<T>> get(QuorlinClient *client, QString path, QuorlinClient::Query query,
                                      CancelToken cancel = {}, QNetworkAccessManager *manager = nullptr)
    {
        Result<QuorlinClient::RawAnswer> raw = co_await client->send(manager ? manager : client->m_network, cancel, "GET",
                                                                     path, std::move(query), std::nullopt);
        co_return co_await finish<T>("GET", std::move(path), std::move(raw), cancel);
    }

    template <typename T>
    static QCoro::Task<Result<T>> post(QuorlinClient *client, QString path, std::optional<QByteArray> body,
                                       CancelToken cancel = {}, QNetworkAccessManager *manager = nullptr)
    {
        Result<QuorlinClient::RawAnswer> raw = co_await client->send(manager ? manager : client->m_network, cancel,
                                                                     "POST", path, {}, std::move(body));
        co_return co_await finish<T>("POST", std::move(path), std::move(raw), cancel);
    }

    // What an operation gives when its client went away, or its token was cancelled, while it
    // waited.
    static QuorlinError gone();

    static QCoro::Task<Result<Done>> postVoid(QuorlinClient *client, QString path, std::optional<QByteArray> body);

    // Writes a failed call to the quorlin.http category (Diagnostics.h): its method, its path
    // (the query is never part of it), the HTTP status (0: none arrived) and the error's kind.
    static void noteFailure(const char *verb, const QString &path, int status, const QuorlinError &error);

private:
    template <typename T>
    static QCoro::Task<Result<T>> finish(const char *verb, QString path, Result<QuorlinClient::RawAnswer> raw,
                                         CancelToken cancel)
    {
        if (!raw) {
            noteFailure(verb, path, 0, raw.error());
            co_return raw.error();
        }
        const int status = raw->status;
        Result<T> result = co_await quorlin::wire::decodeAnswer<T>(std::move(raw.value()));
        if (cancel.isCancelled())
            co_return gone();
        if (!result)
            noteFailure(verb, path, status, result.error());
        co_return result;
    }
};
