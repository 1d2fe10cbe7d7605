#include "CancelScope.h"

#include <QMetaObject>
#include <QNetworkReply>

namespace {

// Aborts reply on the next turn of its thread's event loop, unless it finished or went first.
void abortLater(QNetworkReply *reply)
{
    QMetaObject::invokeMethod(
        reply,
        [reply] {
            if (!reply->isFinished())
                reply->abort();
        },
        Qt::QueuedConnection);
}

void cancelState(quorlin::detail::CancelState &state)
{
    state.cancelled = true;
    const QList<QPointer<QNetworkReply>> replies = std::exchange(state.replies, {});
    for (const QPointer<QNetworkReply> &reply : replies)
        if (reply && !reply->isFinished())
            abortLater(reply);
}

} // namespace

CancelToken::CancelToken(const CancelScope &scope) : CancelToken(scope.token())
{
}

void CancelToken::watch(QNetworkReply *reply) const
{
    if (!m_state || !reply)
        return;
    if (m_state->cancelled) {
        abortLater(reply);
        return;
    }
    // Drop the requests that ended since, so a long-lived scope does not grow.
    m_state->replies.removeIf([](const QPointer<QNetworkReply> &r) { return !r || r->isFinished(); });
    m_state->replies.append(reply);
}

CancelScope::CancelScope() : m_state(std::make_shared<quorlin::detail::CancelState>())
{
}

CancelScope::~CancelScope()
{
    cancelState(*m_state);
}

void CancelScope::renew()
{
    cancelState(*m_state);
    m_state = std::make_shared<quorlin::detail::CancelState>();
}

void CancelScope::cancel()
{
    cancelState(*m_state);
}
