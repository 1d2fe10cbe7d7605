#pragma once

// What the home screen's tests (and its benchmark) share.

#include "AppState.h"

#include <QByteArray>

// An application state whose feed, loading flag and error the test sets directly.
class FeedState : public AppState
{
public:
    using AppState::AppState;
    using AppState::setHomeData;
    using AppState::setHomeError;
    using AppState::setHomeLoading;
};

// Answers of the content server's resource-site endpoints for the playback shortcuts: one
// match ("site0", item 100) and an item with `episodes` episodes.
namespace home_fixtures {

inline QByteArray oneMatch()
{
    return "{\"code\":0,\"data\":{\"matches\":[{\"source_key\":\"site0\",\"source_name\":\"站0\","
           "\"vod_id\":100,\"vod_name\":\"名0\"}]}}";
}
inline QByteArray itemWithEpisodes(int episodes)
{
    QByteArray list;
    for (int i = 0; i < episodes; ++i)
        list += (i ? "," : "") + QByteArray("{\"name\":\"第") + QByteArray::number(i + 1)
            + "集\",\"url\":\"https://v.example/" + QByteArray::number(i) + ".m3u8\"}";
    return "{\"code\":0,\"data\":{\"id\":100,\"name\":\"名0\",\"episodes\":[" + list + "]}}";
}

} // namespace home_fixtures
