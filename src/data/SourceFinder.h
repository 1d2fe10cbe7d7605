#pragma once
// Finding a playable item on the resource sites: ask the item's site for its detail, take the
// item when its episode list is not empty, and build the request that plays it
// (playbackRequest, SourceRules.h). The playback shortcuts, the detail screen's automatic
// search and the player's source switch all go through here; each keeps only its own order of
// items and its own messages. A failed call counts as an item without episodes: it is dropped
// without a message and the caller goes on with its next item.
//
// Hand these a named VodItemRef (or one a function returns), never a braced list written in
// the co_await itself: g++ 12 destroys such a temporary twice and corrupts the heap.

#include "ApiModels.h"
#include "CancelScope.h"
#include "CatalogQuery.h"

#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <optional>

class QuorlinClient;

namespace quorlin::source {

// The item's detail when its site answers with at least one episode; nothing when the call
// fails or the list is empty. The client must exist when this is called; it is not used after
// the answer.
QCoro::Task<std::optional<VodDetailData>> playableDetail(QuorlinClient *client, VodItemRef item,
                                                         CancelToken cancel = {});

// One run over several items, each asked for at most once (by VodItemRef::key, so the same id
// text on the same site, whatever the name). Lives on the frame of the coroutine that runs it.
class SourceFinder
{
public:
    explicit SourceFinder(QuorlinClient *client, CancelToken cancel = {});

    // playableDetail for an item not asked for in this run; nothing, and no request, for one
    // that was, or once the client is gone.
    QCoro::Task<std::optional<VodDetailData>> playable(VodItemRef item);

private:
    QPointer<QuorlinClient> m_client;
    CancelToken m_cancel;
    QSet<QString> m_asked;
};

} // namespace quorlin::source
