// The detail screen's resource-site selection: a site of the rail and its chosen candidate.
#include "DetailView.h"

#include "AppState.h"

QCoro::Task<> DetailView::selectSource(QString key)
{
    setActiveSourceKey(key);
    setSelectedVodItem(std::nullopt);
    setSelectedVodDetail(std::nullopt);
    co_return;
}

QCoro::Task<> DetailView::loadEpisodes(QString sourceKey, VodDramaItem item)
{
    Q_UNUSED(sourceKey);
    Q_UNUSED(item);
    co_return;
}
