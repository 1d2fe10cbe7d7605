// Arbitrary bytes as an answer body, decoded as the envelope of every payload type.
//
// Checks, besides "no crash, hang or leak":
// - the answer reader and QJsonDocument accept the same bodies and give the same records;
// - the derived values and conversions of every decoded record run;
// - the stored records read back equal to what was written.
#include "ApiModels.h"
#include "RecordDump.h"
#include "TextRules.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <cstdio>
#include <cstdlib>

namespace {

using quorlin::testing::dump;

// abort() ends the process, so the fuzzer saves the input that led here as a crash. Each value is
// cut to 2000 characters to keep a long dump readable.
[[noreturn]] void failure(const char *what, const QString &a = {}, const QString &b = {})
{
    std::fprintf(stderr, "%s\n  %s\n  %s\n", what, qPrintable(a.left(2000)), qPrintable(b.left(2000)));
    std::abort();
}

// The results are thrown away. These calls can fail only by crashing or by tripping a sanitizer.
void touch(const FilmCard &c)
{
    (void)c.stableId();
    (void)c.cleanRate();
    (void)qHash(c, 1);
    (void)DetailTarget::film(c);
}

void touch(const WatchHistoryItem &h)
{
    (void)h.dedupeKey();
    const qint64 p = h.computedPercent();
    if (p < 0 || p > 100)
        failure("computedPercent out of range", QString::number(p));
    // encode() may return nothing, but only when progress or duration is infinite or NaN. The else
    // branch aborts if both are finite.
    if (const std::optional<QJsonObject> o = h.encode()) {
        // The trip goes through JSON text, not just the object, so string escaping and number
        // formatting are tested too.
        const WatchHistoryItem back = *WatchHistoryItem::decode(
            QJsonDocument::fromJson(QJsonDocument(*o).toJson()).object());
        // An entry written with an empty id may come back with one. The decoded id is taken over
        // in that case, and everything else that == compares must still match.
        WatchHistoryItem expected = h;
        if (expected.id.isEmpty())
            expected.id = back.id;
        if (!(back == expected))
            failure("history round trip", dump(h), dump(back));
    } else if (std::isfinite(h.progress) && std::isfinite(h.duration)) {
        failure("finite history entry not written", dump(h));
    }
}

void touch(const FavoriteItem &f)
{
    (void)f.stableId();
    // The converted card goes through the FilmCard overload, so its derived values run as well.
    touch(f.toFilmCard());
    const std::optional<QJsonObject> o = f.encode();
    // Unlike a history entry, a favourite has no excuse for not being written: a missing object
    // fails just like a difference.
    if (!o || !(*FavoriteItem::decode(QJsonDocument::fromJson(QJsonDocument(*o).toJson()).object()) == f))
        failure("favourite round trip", dump(f));
}

void touch(const MemberProfile &m)
{
    const std::optional<QJsonObject> o = m.encode();
    if (!o || !(*MemberProfile::decode(QJsonDocument::fromJson(QJsonDocument(*o).toJson()).object()) == m))
        failure("member round trip", dump(m));
}

void touch(const VodDramaItem &i)
{
    touch(i.toFilmCard());
    (void)DetailTarget::vod({}, i);
    (void)qHash(i, 2);
}

void touchPayload(const HomeData &d)
{
    for (const FilmCard &c : d.hero)
        touch(c);
    for (const WatchHistoryItem &h : d.continueWatching)
        touch(h);
    for (const TvShelf &s : d.shelves)
        for (const FilmCard &c : s.items)
            touch(c);
}
void touchPayload(const FilmDetailData &d)
{
    touch(d.film);
    for (const FilmCard &c : d.related)
        touch(c);
    if (d.watchHistory)
        touch(*d.watchHistory);
    for (const VodMatchResult &m : d.vodMatches)
        (void)m.id();
    // The match list may be empty here, so building a request has to work without a match.
    const PlaybackRequest r(d.film, d.vodMatches, 0, {}, 0, 0, d.related);
    if (!(PlaybackRequest(r) == r))
        failure("request copy differs");
}
void touchPayload(const VodSearchData &d)
{
    for (const VodDramaItem &i : d.list)
        touch(i);
}
void touchPayload(const VodDetailData &d)
{
    (void)cleanHTMLBlurb(d.blurb);
    for (const VodEpisode &e : d.episodes)
        (void)e.id();
}
void touchPayload(const HistoryListData &d)
{
    for (const WatchHistoryItem &h : d.items)
        touch(h);
}
void touchPayload(const FavoriteListData &d)
{
    for (const FavoriteItem &f : d.items)
        touch(f);
}
void touchPayload(const FavoriteToggleData &d)
{
    if (d.item)
        touch(*d.item);
}
void touchPayload(const PasswordLoginData &d)
{
    if (d.member)
        touch(*d.member);
}
// Overload resolution prefers an exact non-template function, so this takes payloads without their
// own overload, such as ChannelsData. A new overload must stand above check(): declared later, it
// would not be found and this empty body would run silently.
template <typename T>
void touchPayload(const T &) {}

// Decodes one body twice, straight from the bytes and from the already parsed object, and demands
// the same outcome. `object` does not depend on T, so one parse serves all instantiations.
template <typename T>
void check(const QByteArray &body, const std::optional<QJsonObject> &object)
{
    const auto fast = ApiEnvelope<T>::decode(body);
    // Both sides must accept or both refuse. Percent-encoding keeps arbitrary bytes printable in
    // the report: byte 0xFF appears as %FF.
    if (fast.has_value() != object.has_value())
        failure("acceptance differs from QJsonDocument", QString::fromLatin1(body.toPercentEncoding()));
    if (!fast)
        return;
    // `object` holds a value here, because `fast` does and the check above made the two agree.
    const auto slow = ApiEnvelope<T>::decode(QJsonValue(*object));
    if (fast->code != slow->code || fast->msg != slow->msg || fast->message != slow->message
        || fast->data.has_value() != slow->data.has_value())
        failure("envelope differs", QString::fromLatin1(body.toPercentEncoding()));
    (void)fast->errorText();
    if (!fast->data)
        return;
    // The discarded branch is not instantiated for EmptyPayload, so that type needs no dump().
    if constexpr (!std::is_same_v<T, EmptyPayload>) {
        const QString a = dump(*fast->data);
        const QString b = dump(*slow->data);
        if (a != b)
            failure("records differ", a, b);
    }
    // Walking `fast` alone is enough, since `slow` has just given the same dump.
    touchPayload(*fast->data);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Static, so the application object outlives this function and exists for every input that
    // follows.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The fuzzer's buffer has no terminating zero. The explicit size bounds the copy, and embedded
    // zero bytes survive.
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QJsonObject> object = quorlin::json::parseObject(body);
    check<EmptyPayload>(body, object);
    check<HomeData>(body, object);
    check<FilmDetailData>(body, object);
    check<ChannelsData>(body, object);
    check<FilmPageData>(body, object);
    check<VodSourcesData>(body, object);
    check<VodSearchData>(body, object);
    check<VodMatchData>(body, object);
    check<VodDetailData>(body, object);
    check<VodParseData>(body, object);
    check<MemberProfile>(body, object);
    check<PasswordLoginData>(body, object);
    check<HistoryListData>(body, object);
    check<FavoriteListData>(body, object);
    check<FavoriteToggleData>(body, object);
    check<AppUpdateInfo>(body, object);
    // Text helpers on the raw bytes as text.
    const QString text = QString::fromUtf8(body);
    (void)cleanHTMLBlurb(text);
    (void)quorlin::text::trimmed(text);
    (void)quorlin::json::parseIntegerText(text);
    (void)quorlin::json::parseRealText(text);
    (void)quorlin::text::textEqualsIgnoringCase(text, text.toUpper());
    // Zero leaves the fuzzer free to keep the input in its corpus. A failed check never gets this
    // far.
    return 0;
}
