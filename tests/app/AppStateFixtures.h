/*
 * Builds the content server's JSON answers as byte arrays for tests: each function joins its data
 * by hand and passes it through envelope(), which adds the success code.
 */
#pragma once

// Answers of the content server for the shared state's tests (kept apart from the test's
// source, whose moc pass does not read raw string literals).

#include <QByteArray>
#include <QString>

namespace appstate_fixtures {

inline QByteArray envelope(const QByteArray &data) { return "{\"code\":0,\"data\":" + data + "}"; }
// The name goes in unescaped, so it must not contain quotes or backslashes.
inline QByteArray feed(const QString &siteName, bool withShelf = true)
{
    const QByteArray shelf = withShelf
        ? R"([{"id":"s1","title":"热门","items":[{"id":1,"title":"片一"}]}])"
        : "[]";
    return envelope(R"({"site_name":")" + siteName.toUtf8()
                    + R"(","channels":[{"id":1,"title":"电影","path":"/movie"}],"hero":[],"shelves":)"
                    + shelf + "}");
}
// Entry i has source key "site" plus i and vod_id 100 + i; a count of 0 gives an empty list.
inline QByteArray matches(int count)
{
    QByteArray list = "[";
    for (int i = 0; i < count; ++i)
        list += (i ? "," : "") + QByteArray(R"({"source_key":"site)") + QByteArray::number(i)
            + R"(","source_name":"站)" + QByteArray::number(i) + R"(","vod_id":)"
            + QByteArray::number(100 + i) + R"(,"vod_name":"名)" + QByteArray::number(i) + "\"}";
    return envelope(R"({"matches":)" + list + "]}");
}
// Episode names count from 1 but their files from 0, so the first name goes with 0.m3u8. The id
// 100 equals that of the first entry of matches().
inline QByteArray detail(int episodes)
{
    QByteArray list = "[";
    for (int i = 0; i < episodes; ++i)
        list += (i ? "," : "") + QByteArray(R"({"name":"第)") + QByteArray::number(i + 1)
            + R"(集","url":"https://v.example/)" + QByteArray::number(i) + ".m3u8\"}";
    return envelope(R"({"id":100,"name":"名","episodes":)" + list + "]}");
}

} // namespace appstate_fixtures
