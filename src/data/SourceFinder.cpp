/*
 * Puts a set of already asked keys in front of a detail request whose failure and empty episode
 * list both come back as nothing.
 */
#include "SourceFinder.h"

#include "QuorlinClient.h"

namespace quorlin::source {

QCoro::Task<std::optional<VodDetailData>> playableDetail(QuorlinClient *client, VodItemRef item,
                                                         CancelToken cancel)
{
    Result<VodDetailData> answer = co_await client->getVodDetail(std::move(item), std::move(cancel));
    if (!answer || answer->episodes.isEmpty())
        co_return std::nullopt;
    co_return std::move(answer.value());
}

SourceFinder::SourceFinder(QuorlinClient *client, CancelToken cancel)
    : m_client(client), m_cancel(std::move(cancel))
{
}

QCoro::Task<std::optional<VodDetailData>> SourceFinder::playable(VodItemRef item)
{
    const QString key = item.key();
    if (!m_client || m_asked.contains(key))
        co_return std::nullopt;
    // Recorded before the await, so a second call made while the first is suspended gets nothing,
    // and a failed item is not retried.
    m_asked.insert(key);
    co_return co_await playableDetail(m_client, std::move(item), m_cancel);
}

} // namespace quorlin::source
