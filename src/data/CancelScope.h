#pragma once

// Ends the server calls of one flow of a screen when the flow is superseded or the screen is
// gone, so that they stop holding connections and the server's work for answers nobody reads.
//
// A screen model keeps one CancelScope per flow that can be superseded (a search, a detail
// load) and hands it to the client's calls; a new flow first calls renew():
//
//   m_searchScope.renew();                       // the searches started before are dropped
//   auto found = co_await client->searchVodBySource(key, keyword, 1, 20, m_searchScope);
//
// Cancelling marks the calls handed the scope so far as cancelled at once (each ends with the
// transport error "cancelled", QNetworkReply::OperationCanceledError, whatever its answer) and
// aborts their requests on the next turn of the event loop, never inside cancel() itself: a
// scope destroyed with its screen resumes no flow of that screen while it is being destroyed.
// A flow still checks its own owner and generation after every co_await.
//
// Scopes, tokens and the calls they end live on one thread (the GUI thread).

#include <QList>
#include <QPointer>

#include <memory>

class QNetworkReply;

namespace quorlin::detail {
struct CancelState {
    bool cancelled = false;
    QList<QPointer<QNetworkReply>> replies;
};
} // namespace quorlin::detail

class CancelScope;

// What a call is handed: a copy of a scope's current round. A default token never cancels.
class CancelToken
{
public:
    CancelToken() = default;
    // Implicit, so a scope is handed straight to a call.
    CancelToken(const CancelScope &scope); // NOLINT(google-explicit-constructor)

    bool isCancelled() const { return m_state && m_state->cancelled; }

    // The request of a call under this token: aborted when the token is cancelled (at once on
    // the next turn of the event loop when it already is).
    void watch(QNetworkReply *reply) const;

private:
    friend class CancelScope;
    explicit CancelToken(std::shared_ptr<quorlin::detail::CancelState> state) : m_state(std::move(state)) {}
    std::shared_ptr<quorlin::detail::CancelState> m_state;
};

class CancelScope
{
public:
    CancelScope();
    // Cancels: the calls of a screen that is gone end.
    ~CancelScope();
    CancelScope(const CancelScope &) = delete;
    CancelScope &operator=(const CancelScope &) = delete;

    // Cancels the calls handed this scope so far; calls handed it later run normally.
    void renew();
    // Cancels the calls handed this scope so far and every call handed it until renew().
    void cancel();
    bool isCancelled() const { return m_state->cancelled; }

    CancelToken token() const { return CancelToken(m_state); }

private:
    std::shared_ptr<quorlin::detail::CancelState> m_state;
};
