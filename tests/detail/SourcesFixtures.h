#pragma once

// Answers of the content service for the tests of the detail screen's resource-site panel
// (kept apart from the tests' sources, whose moc pass does not read raw string literals).

#include <QByteArray>
#include <QString>

namespace sources_fixtures {

inline QByteArray envelope(const QByteArray &data) { return "{\"code\":0,\"data\":" + data + "}"; }

// The server's sites: s1 站一, s2 站二, s3 without a name.
inline QByteArray sites()
{
    return envelope(R"({"sources":[{"key":"s1","name":"站一"},{"key":"s2","name":"站二"},{"key":"s3","name":""}]})");
}

// Film 40 "雾港" with matches on s1 (vod ids 0 and 5, the second without a name), two on s2
// and one on x9; `history` is its watch-history entry (JSON, or null).
inline QByteArray film40(const QByteArray &history = "null", const QByteArray &title = "雾港")
{
    return envelope(R"({"film":{"id":40,"douban_id":"d40","title":")" + title + R"(","rate":"7.5","year":"2023",
        "region":"中国香港","episode_info":"全5集","media_type":"tv","genres":["悬疑"],
        "poster":"http://img.invalid/p40.jpg","backdrop":"http://img.invalid/b40.jpg","synopsis":"片库简介"},
        "vod_matches":[{"source_key":"s1","source_name":"站一","vod_id":0,"vod_name":"雾港"},
                       {"source_key":"s1","source_name":"站一","vod_id":5,"vod_name":""},
                       {"source_key":"s2","source_name":"站二","vod_id":21,"vod_name":"雾港"},
                       {"source_key":"x9","source_name":"","vod_id":91,"vod_name":"雾港"},
                       {"source_key":"s2","source_name":"站二","vod_id":22,"vod_name":"雾港 续"}],
        "related":[{"id":41,"title":"相关"}],"is_favorited":false,"watch_history":)" + history + "}");
}

// A search answer with the given items (JSON objects, comma separated).
inline QByteArray searchOf(const QByteArray &items) { return envelope(R"({"list":[)" + items + "]}"); }

// Candidates X (id 11) and Y (id 12) on a site.
inline QByteArray twoCandidates()
{
    return searchOf(R"({"id":11,"name":"雾港 ","pic":"http://img.invalid/x.jpg","score":"0.0"},
                       {"id":12,"name":"雾港 续","pic":"http://img.invalid/y.jpg","remarks":"更新至3集"})");
}

// The detail of item `id` with `count` episodes named "E1"… (every third one without a name).
inline QByteArray itemDetail(qint64 id, int count, const QByteArray &extra = {})
{
    QByteArray episodes;
    for (int i = 0; i < count; ++i) {
        if (i)
            episodes += ',';
        const QByteArray name = i % 3 == 2 ? QByteArray() : "E" + QByteArray::number(i + 1);
        episodes += R"({"name":")" + name + R"(","url":"http://v.invalid/)" + QByteArray::number(id) + "/"
                    + QByteArray::number(i + 1) + R"(.m3u8"})";
    }
    return envelope(R"({"id":)" + QByteArray::number(id) + R"(,"name":"详情)" + QByteArray::number(id) + "\""
                    + extra + R"(,"episodes":[)" + episodes + "]}");
}

inline QByteArray toggled(bool favorited)
{
    return envelope(QByteArray(R"({"favorited":)") + (favorited ? "true" : "false") + "}");
}

} // namespace sources_fixtures
