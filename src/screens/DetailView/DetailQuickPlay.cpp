// The detail screen's automatic source search: finds a playable resource-site item for the
// shown title and opens the player with it.
#include "DetailView.h"

#include "AppState.h"

QCoro::Task<> DetailView::playFromBestSource(FilmDetailData detail)
{
    Q_UNUSED(detail);
    co_return;
}
