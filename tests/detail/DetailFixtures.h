#pragma once

// Answers of the content service for the detail screen's tests (kept apart from the tests'
// sources, whose moc pass does not read raw string literals).

#include <QByteArray>

namespace detail_fixtures {

inline QByteArray envelope(const QByteArray &data) { return "{\"code\":0,\"data\":" + data + "}"; }

// Film 7 "长夜行舟": a rating, four genres, two matches (one on a site the server does not
// list, one without a site name), two related titles, favourited on the server.
inline QByteArray film7()
{
    return envelope(R"({"film":{"id":7,"douban_id":"d7","title":"长夜行舟","rate":"8.1","year":"2024",
        "genres":["剧情","悬疑","犯罪","动作"],"region":"中国大陆","duration":"",
        "directors":["林远"],"actors":["甲","乙","丙","丁","戊","己","庚","辛","壬"],
        "poster":"http://img.invalid/p7.jpg","backdrop":"http://img.invalid/b7.jpg",
        "synopsis":"<b>不是</b>富文本"},
        "vod_matches":[{"source_key":"s2","source_name":"站二","vod_id":72,"vod_name":"长夜行舟"},
                       {"source_key":"x9","source_name":"","vod_id":79,"vod_name":"长夜行舟"}],
        "related":[{"id":8,"title":"相关一"},{"id":9,"title":"相关二"}],
        "is_favorited":true})");
}

// Film 8 "相关一": no matches, no related titles, not a favourite.
inline QByteArray film8()
{
    return envelope(R"({"film":{"id":8,"title":"相关一","rate":"0.0"},"vod_matches":[],"related":[],
        "is_favorited":false})");
}

// The catalogue title of the resource-site item 501 on s1: its own match again, one other.
inline QByteArray catalogueOfItem()
{
    return envelope(R"({"film":{"id":30,"title":"目录片","backdrop":"http://img.invalid/b30.jpg"},
        "vod_matches":[{"source_key":"s1","source_name":"站一","vod_id":501,"vod_name":"条目"},
                       {"source_key":"s3","source_name":"站三","vod_id":33,"vod_name":"目录片"}],
        "related":[{"id":31,"title":"相关"}],"is_favorited":true})");
}

// The server's site list: s1, a repeat of s1, s2, a nameless entry without key.
inline QByteArray sites()
{
    return envelope(R"({"sources":[{"key":"s1","name":"站一"},{"key":"s1","name":"重复"},
        {"key":"s2","name":"站二"},{"key":"","name":"无键"}]})");
}

// The detail of item 501 on s1 with three episodes.
inline QByteArray item501()
{
    return envelope(R"({"id":501,"name":"条目","picSlide":"http://img.invalid/slide501.jpg",
        "episodes":[{"name":"第1集","url":"http://v.invalid/1.m3u8"},
                    {"name":"第2集","url":"http://v.invalid/2.m3u8"},
                    {"name":"第3集","url":"http://v.invalid/3.m3u8"}]})");
}

inline QByteArray toggled(bool favorited)
{
    return envelope(QByteArray(R"({"favorited":)") + (favorited ? "true" : "false") + "}");
}

} // namespace detail_fixtures
