// Decoding speed of the two answers that matter most: a large home feed (about 5,000 cards
// across shelves, about 4.5 MB) and one 36-item resource-site search page. Each full decode
// (ApiEnvelope<T>::decode of the body: parse + lenient reading into records) is measured beside
// the raw QJsonDocument::fromJson parse of the same bytes in the same run, and the ratios are
// printed at the end.
#include "ApiModels.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Joins 16 phrases taken in rotation from the five in words, starting at i % 5, so card 7 begins
// with words[2]. Sixteen is three full turns plus one, so the starting phrase occurs four times.
// Only five different texts can come out, and the same i gives the same one on each run.
QString synopsis(int i)
{
    QString s;
    const QString words[] = {QStringLiteral("在一座被遗忘的海港城市，"), QStringLiteral("年轻的侦探"),
                             QStringLiteral("追查一桩多年前的悬案，"), QStringLiteral("却发现"),
                             QStringLiteral("真相与自己的身世紧紧相连。")};
    for (int k = 0; k < 16; ++k)
        s += words[(i + k) % 5];
    return s;
}

// One film record, with its varying values worked out from i alone, so equal indices give
// identical cards and the feed has the same bytes on each run. For i = 7 the id is 100007, the
// douban_id "30000049", the year "1997" and the media_type "tv".
QJsonObject card(int i)
{
    QJsonObject o;
    o.insert(QLatin1StringView("id"), 100000 + i);
    o.insert(QLatin1StringView("douban_id"), QString::number(30000000 + i * 7));
    o.insert(QLatin1StringView("title"), QStringLiteral("影片标题 第%1部").arg(i));
    // Every third card (i = 0, 3, 6, ...) carries the rate "0"; the others run through "8.0" to
    // "8.9", so card 7 gets "8.7".
    o.insert(QLatin1StringView("rate"), i % 3 ? QStringLiteral("8.%1").arg(i % 10) : QStringLiteral("0"));
    o.insert(QLatin1StringView("year"), QString::number(1990 + i % 35));
    o.insert(QLatin1StringView("region"), QStringLiteral("中国大陆"));
    o.insert(QLatin1StringView("duration"), QStringLiteral("%1分钟").arg(80 + i % 60));
    o.insert(QLatin1StringView("episode_info"), QStringLiteral("更新至%1集").arg(i % 40));
    o.insert(QLatin1StringView("media_type"), i % 2 ? QStringLiteral("tv") : QStringLiteral("movie"));
    o.insert(QLatin1StringView("genres"), QJsonArray{QStringLiteral("剧情"), QStringLiteral("悬疑")});
    o.insert(QLatin1StringView("directors"), QJsonArray{QStringLiteral("导演甲")});
    o.insert(QLatin1StringView("actors"), QJsonArray{QStringLiteral("演员甲"), QStringLiteral("演员乙"),
                                                      QStringLiteral("演员丙")});
    // The LL suffix keeps this sum in 64 bits: 2500000000 is already above the largest 32-bit int,
    // 2147483647.
    o.insert(QLatin1StringView("poster"),
             QStringLiteral("https://img1.doubanio.com/view/photo/s_ratio_poster/public/p%1.jpg").arg(2500000000LL + i));
    o.insert(QLatin1StringView("backdrop"),
             QStringLiteral("https://img1.doubanio.com/view/photo/l/public/p%1.jpg").arg(2600000000LL + i));
    o.insert(QLatin1StringView("synopsis"), synopsis(i));
    return o;
}

// Builds the complete answer, envelope included, in the shape that ApiEnvelope<HomeData>::decode
// reads. The cards argument counts only the cards on shelves; the eight hero cards and thirty
// history entries come on top of it.
QByteArray homeFeed(int cards)
{
    QJsonArray channels;
    for (int c = 0; c < 12; ++c) {
        QJsonArray subs;
        for (int s = 0; s < 10; ++s)
            subs.append(QJsonObject{{QStringLiteral("id"), c * 100 + s},
                                    {QStringLiteral("title"), QStringLiteral("类别%1").arg(s)},
                                    {QStringLiteral("key"), QStringLiteral("k%1").arg(s)}});
        channels.append(QJsonObject{{QStringLiteral("id"), c},
                                    {QStringLiteral("title"), QStringLiteral("频道%1").arg(c)},
                                    {QStringLiteral("path"), QStringLiteral("ch%1").arg(c)},
                                    {QStringLiteral("sub_categories"), subs}});
    }
    // These reuse indices 0 to 7, so with a full feed the hero cards repeat the first eight of
    // shelf 0, ids included.
    QJsonArray hero;
    for (int i = 0; i < 8; ++i)
        hero.append(card(i));
    // content_id follows the same 100000 + i scheme as card(), so entry 5 refers to the card with
    // id 100005.
    QJsonArray history;
    for (int i = 0; i < 30; ++i)
        history.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("h%1").arg(i)},
                                   {QStringLiteral("content_id"), 100000 + i},
                                   {QStringLiteral("title"), QStringLiteral("影片标题 第%1部").arg(i)},
                                   {QStringLiteral("progress"), 123.5 + i},
                                   {QStringLiteral("duration"), 2700.0},
                                   {QStringLiteral("timestamp"), 1700000000000LL + i}});
    QJsonArray shelves;
    const int perShelf = 50;
    // Shelves are added until the cards run out, and std::min cuts the last one short: 5000 cards
    // give 100 full shelves, 120 would give 50, 50 and 20. With 0 cards there would be no shelf,
    // which the home decode benchmarks treat as a failed decode.
    for (int s = 0; s * perShelf < cards; ++s) {
        QJsonArray items;
        for (int i = s * perShelf; i < std::min(cards, (s + 1) * perShelf); ++i)
            items.append(card(i));
        shelves.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("shelf-%1").arg(s)},
                                   {QStringLiteral("title"), QStringLiteral("热播榜 %1").arg(s)},
                                   {QStringLiteral("channel"), QStringLiteral("ch%1").arg(s % 12)},
                                   {QStringLiteral("items"), items}});
    }
    const QJsonObject data{{QStringLiteral("site_name"), QStringLiteral("澜映")},
                           {QStringLiteral("channels"), channels},
                           {QStringLiteral("hero"), hero},
                           {QStringLiteral("continue_watching"), history},
                           {QStringLiteral("shelves"), shelves}};
    // Compact output leaves out indentation and line breaks, so the measured bytes are content
    // rather than whitespace.
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), 0},
                                     {QStringLiteral("msg"), QStringLiteral("ok")},
                                     {QStringLiteral("data"), data}})
        .toJson(QJsonDocument::Compact);
}

// Builds a search answer with the given number of entries. The paging figures are fixed and fit
// the 36 items that searchBody() asks for: 320 results at 36 a page make 9 pages. Only limit
// follows the argument, so another page size needs a new pagecount as well.
QByteArray searchPage(int items)
{
    QJsonArray list;
    for (int i = 0; i < items; ++i)
        list.append(QJsonObject{
            {QStringLiteral("id"), 5000 + i},
            {QStringLiteral("name"), QStringLiteral("剧集名称%1").arg(i)},
            {QStringLiteral("subName"), QStringLiteral("别名%1").arg(i)},
            {QStringLiteral("pic"), QStringLiteral("https://pic.example/upload/vod/%1.jpg").arg(i)},
            {QStringLiteral("picSlide"), QString()},
            {QStringLiteral("doubanId"), QString::number(35000000 + i)},
            {QStringLiteral("remarks"), QStringLiteral("第%1集完结").arg(i % 40)},
            {QStringLiteral("type"), QStringLiteral("国产剧")},
            {QStringLiteral("time"), QStringLiteral("2024-05-01 12:00:00")},
            {QStringLiteral("actor"), QStringLiteral("演员甲,演员乙,演员丙")},
            {QStringLiteral("director"), QStringLiteral("导演甲")},
            {QStringLiteral("area"), QStringLiteral("大陆")},
            {QStringLiteral("year"), QStringLiteral("2024")},
            {QStringLiteral("score"), QStringLiteral("7.9")},
            {QStringLiteral("total"), 40},
            {QStringLiteral("blurb"), QStringLiteral("<p>") + synopsis(i) + QStringLiteral("</p>")},
            {QStringLiteral("tags"), QJsonArray{}},
            {QStringLiteral("vod_class"), QStringLiteral("剧情,悬疑/犯罪")}});
    const QJsonObject data{{QStringLiteral("list"), list},
                           {QStringLiteral("page"), 1},
                           {QStringLiteral("pagecount"), 9},
                           {QStringLiteral("limit"), items},
                           {QStringLiteral("total"), 320}};
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), 200}, {QStringLiteral("data"), data}})
        .toJson(QJsonDocument::Compact);
}

// The body is built on the first call and kept for the life of the process. The three home
// benchmarks therefore read the same bytes, which their ratios depend on.
const QByteArray &homeBody()
{
    static const QByteArray body = homeFeed(5000);
    return body;
}

// Built once, like homeBody(). The 36 here must stay equal to the list size checked in
// BM_SearchFullDecode.
const QByteArray &searchBody()
{
    static const QByteArray body = searchPage(36);
    return body;
}

// Takes the total over all iterations, from which the library works out the bytes per second: 10
// iterations over 4,500,000 bytes give 45,000,000. It is called after the timing loop, when the
// iteration count is final.
void setBytes(benchmark::State &state, const QByteArray &body)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
}

// The baseline for both home ratios. The document is declared inside the loop, so freeing it is
// timed along with parsing, just as the full decode is timed with the release of its records.
void BM_HomeRawParse(benchmark::State &state)
{
    const QByteArray &body = homeBody();
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(body);
        benchmark::DoNotOptimize(doc);
    }
    setBytes(state, body);
}

void BM_HomeFullDecode(benchmark::State &state)
{
    const QByteArray &body = homeBody();
    for (auto _ : state) {
        auto envelope = ApiEnvelope<HomeData>::decode(body);
        // Tested from the outside in, so data is not touched unless the envelope decoded, nor
        // shelves unless data is present. Without the check, a decode that stopped early would
        // show up as a very fast time.
        if (!envelope || !envelope->data || envelope->data->shelves.isEmpty())
            state.SkipWithError("home feed did not decode");
        benchmark::DoNotOptimize(envelope);
    }
    setBytes(state, body);
}

void BM_SearchRawParse(benchmark::State &state)
{
    const QByteArray &body = searchBody();
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(body);
        benchmark::DoNotOptimize(doc);
    }
    setBytes(state, body);
}

void BM_SearchFullDecode(benchmark::State &state)
{
    const QByteArray &body = searchBody();
    for (auto _ : state) {
        auto envelope = ApiEnvelope<VodSearchData>::decode(body);
        if (!envelope || !envelope->data || envelope->data->list.size() != 36)
            state.SkipWithError("search page did not decode");
        benchmark::DoNotOptimize(envelope);
    }
    setBytes(state, body);
}

// The same answer through QJsonDocument and the QJsonValue readers (the path of stored values),
// for comparison.
void BM_HomeQJsonDocumentDecode(benchmark::State &state)
{
    // Three steps are timed here: the parse, taking the root object, and decoding from the
    // QJsonValue. The result is held against BM_HomeRawParse, which covers the first step alone.
    const QByteArray &body = homeBody();
    for (auto _ : state) {
        auto envelope = ApiEnvelope<HomeData>::decode(QJsonValue(QJsonDocument::fromJson(body).object()));
        if (!envelope || !envelope->data || envelope->data->shelves.isEmpty())
            state.SkipWithError("home feed did not decode");
        benchmark::DoNotOptimize(envelope);
    }
    setBytes(state, body);
}

// BENCHMARK registers each function under its own name, and main looks the results up by those
// names as strings. A renamed function must be renamed there too, or its ratio line silently
// disappears.
BENCHMARK(BM_HomeRawParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeFullDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeQJsonDocumentDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchRawParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchFullDecode)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's real time per iteration (ns) for the closing ratio lines: the median
// when the run has repetitions, else the single run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Keyed by the benchmark's function name. ReportRuns fills it while the benchmarks run, and
    // main reads it afterwards.
    std::map<std::string, double> nsPerIteration;
    std::map<std::string, bool> fromMedian;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // The division below needs a count above zero; a run without iterations has no time to
            // keep.
            if (run.iterations <= 0)
                continue;
            // function_name has no suffix for the aggregate, so single repetitions and their
            // median share one key.
            const std::string name = run.run_name.function_name;
            // The accumulated time is in seconds over all iterations: 0.9 s over 300 iterations is
            // 3,000,000 ns, or 3 ms each.
            const double ns = run.real_accumulated_time * 1e9 / double(run.iterations);
            // A median replaces whatever single runs stored and sets the flag that stops later
            // single runs from overwriting it. Other aggregates, such as the mean, match neither
            // branch.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                nsPerIteration[name] = ns;
                fromMedian[name] = true;
            } else if (run.run_type == Run::RT_Iteration && !fromMedian[name]) {
                nsPerIteration[name] = ns;
            }
        }
        // The base class prints the usual results table, so it must still be called.
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Asking for the sizes also builds both bodies, before any benchmark starts, so their
    // construction stays out of the timings.
    std::printf("home feed: %.2f MB, 5000 cards; search page: %.1f KB, 36 items\n",
                homeBody().size() / 1e6, searchBody().size() / 1e3);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char *name, const char *raw, const char *full) {
        const auto r = reporter.nsPerIteration.find(raw);
        const auto f = reporter.nsPerIteration.find(full);
        // Either side is missing when a command-line filter left that benchmark out; the line is
        // then skipped.
        if (r == reporter.nsPerIteration.end() || f == reporter.nsPerIteration.end())
            return;
        // Raw 10 ms against full 18 ms prints 1.80x. The target is only printed: a higher ratio
        // does not change the exit code.
        std::printf("%s: raw parse %.3f ms, full decode %.3f ms, ratio %.2fx (target <= 2.00x)\n",
                    name, r->second / 1e6, f->second / 1e6, f->second / r->second);
    };
    ratio("home feed", "BM_HomeRawParse", "BM_HomeFullDecode");
    ratio("home feed through QJsonDocument", "BM_HomeRawParse", "BM_HomeQJsonDocumentDecode");
    ratio("search page", "BM_SearchRawParse", "BM_SearchFullDecode");
    benchmark::Shutdown();
    return 0;
}
