/*
 * Decodes the home feed and a film's detail by handing each nested part to the decoding of its own
 * record, so key names of the parts are not repeated here.
 */
#include "CompositeRecords.h"

#include "RecordSupport.h"

using namespace quorlin::records;

template <typename R>
HomeData HomeData::readFields(const R &r)
{
    HomeData h;
    // Repeats the initializer of HomeData::siteName; the two must stay equal.
    h.siteName = r.decodeString(K("site_name"), QStringLiteral("澜映"));
    h.channels = recordList<TvChannel>(r, "channels");
    h.hero = recordList<FilmCard>(r, "hero");
    h.continueWatching = recordList<WatchHistoryItem>(r, "continue_watching");
    h.shelves = recordList<TvShelf>(r, "shelves");
    return h;
}

template <typename R>
FilmDetailData FilmDetailData::readFields(const R &r)
{
    FilmDetailData d;
    d.film = r.template decodeNested<FilmCard>(K("film")).value_or(FilmCard{});
    d.vodMatches = recordList<VodMatchResult>(r, "vod_matches");
    d.related = recordList<FilmCard>(r, "related");
    d.isFavorited = r.decodeBool(K("is_favorited"));
    // Stays optional, unlike film above, which falls back to an empty card.
    d.watchHistory = r.template decodeNested<WatchHistoryItem>(K("watch_history"));
    return d;
}

QUORLIN_DEFINE_DECODING(HomeData)
QUORLIN_DEFINE_DECODING(FilmDetailData)
