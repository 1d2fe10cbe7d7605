#include "SiteRecords.h"

#include "RecordSupport.h"

#include <QRegularExpression>

using namespace quorlin::records;

template <typename R>
VodSourceInfo VodSourceInfo::readFields(const R &r)
{
    // The same body serves KeyedReader (QJsonObject) and FastReader (FastValue), so it may use
    // just the calls both offer.
    VodSourceInfo s;
    s.key = r.decodeString(K("key"));
    s.name = r.decodeString(K("name"));
    s.priority = r.decodeInt(K("priority"));
    s.sortOrder = r.decodeInt(K("sort_order"));
    s.type = r.decodeString(K("type"));
    return s;
}

bool operator==(const VodSourceInfo &a, const VodSourceInfo &b)
{
    return textEquals(a.key, b.key) && textEquals(a.name, b.name) && a.priority == b.priority
        && a.sortOrder == b.sortOrder && textEquals(a.type, b.type);
}

// A field hashed here but left out of operator== would let equal records hash differently and
// break QHash lookups; the reverse merely adds collisions.
size_t qHash(const VodSourceInfo &v, size_t seed) noexcept
{
    return Hasher{seed}.add(v.key).add(v.name).add(v.priority).add(v.sortOrder).add(v.type).seed;
}

template <typename R>
VodSourcesData VodSourcesData::readFields(const R &r)
{
    VodSourcesData d;
    d.sources = recordList<VodSourceInfo>(r, "sources");
    d.selectedKey = r.decodeString(K("selected_key"));
    return d;
}

template <typename R>
VodDramaItem VodDramaItem::readFields(const R &r)
{
    VodDramaItem i;
    i.id = r.decodeInt64(K("id"));
    i.name = r.decodeString(K("name"));
    // Keys are spelled as the server sends them, and this object mixes "subName" with "vod_class",
    // so a key cannot be derived from the member's name.
    i.subName = r.decodeString(K("subName"));
    i.pic = r.decodeString(K("pic"));
    i.picSlide = r.decodeString(K("picSlide"));
    i.doubanId = r.decodeString(K("doubanId"));
    i.remarks = r.decodeString(K("remarks"));
    i.type = r.decodeString(K("type"));
    i.time = r.decodeString(K("time"));
    i.actor = r.decodeString(K("actor"));
    i.director = r.decodeString(K("director"));
    i.area = r.decodeString(K("area"));
    i.year = r.decodeString(K("year"));
    i.score = r.decodeString(K("score"));
    i.total = r.decodeInt(K("total"));
    // Kept as received, markup included; toFilmCard() cleans it.
    i.blurb = r.decodeString(K("blurb"));
    i.tags = stringList(r, "tags");
    i.vodClass = r.decodeString(K("vod_class"));
    return i;
}

namespace {

// Cut at ",", " ", "/" and "、"; trim each piece; drop empty pieces.
QStringList genreSplit(const QString &text)
{
    QStringList out;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // Runs one step past the end so that the last piece, which no separator follows, is cut as
    // well. "A, B/C" cuts at 1, 2, 4 and 6 (the end): "A", an empty piece that is dropped, "B" and
    // "C".
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n) {
            const char16_t c = text[i].unicode();
            if (c != u',' && c != u' ' && c != u'/' && c != u'、')
                continue;
        }
        QString piece = quorlin::text::trimmed(QStringView(text).sliced(start, i - start));
        if (!piece.isEmpty())
            out.append(std::move(piece));
        start = i + 1;
    }
    return out;
}

// Cut at "," only; trim each piece of spaces and tabs (line breaks stay); drop empty pieces.
QStringList nameSplit(const QString &text)
{
    QStringList out;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i <= n; ++i) {
        // A space does not cut here, unlike in genreSplit, because names may contain one: "A B, C"
        // gives "A B" and "C". The test of i < n also guards text[i] on the final step.
        if (i < n && text[i] != u',')
            continue;
        QString piece = quorlin::text::trimmedSpaces(QStringView(text).sliced(start, i - start));
        if (!piece.isEmpty())
            out.append(std::move(piece));
        start = i + 1;
    }
    return out;
}

} // namespace

FilmCard VodDramaItem::toFilmCard() const
{
    FilmCard c;
    // The source's own item id is not carried over, so a card made here is told apart by its other
    // fields, such as doubanId and title.
    c.id = 0;
    c.doubanId = doubanId;
    c.title = name;
    c.rate = trimmedRate(score);
    c.year = year;
    c.region = area;
    // Without remarks the year stands in: empty remarks and year "2023" show "2023".
    c.episodeInfo = remarks.isEmpty() ? year : remarks;
    // Tags arrive as a ready list and win; the class text is split just when there are none.
    c.genres = tags.isEmpty() ? genreSplit(vodClass) : tags;
    c.directors = nameSplit(director);
    c.actors = nameSplit(actor);
    // Poster and backdrop prefer opposite pictures and fall back on each other, so one picture
    // fills both and they are empty only when pic and picSlide both are.
    c.poster = pic.isEmpty() ? picSlide : pic;
    c.backdrop = picSlide.isEmpty() ? pic : picSlide;
    c.synopsis = cleanHTMLBlurb(blurb);
    return c;
}

bool operator==(const VodDramaItem &a, const VodDramaItem &b)
{
    // RecordList::setRecords() finds changed rows with this comparison, so a field missing here
    // could change without its row being updated.
    return a.id == b.id && textEquals(a.name, b.name) && textEquals(a.subName, b.subName)
        && textEquals(a.pic, b.pic) && textEquals(a.picSlide, b.picSlide)
        && textEquals(a.doubanId, b.doubanId) && textEquals(a.remarks, b.remarks)
        && textEquals(a.type, b.type) && textEquals(a.time, b.time)
        && textEquals(a.actor, b.actor) && textEquals(a.director, b.director)
        && textEquals(a.area, b.area) && textEquals(a.year, b.year)
        && textEquals(a.score, b.score) && a.total == b.total && textEquals(a.blurb, b.blurb)
        && textListEquals(a.tags, b.tags) && textEquals(a.vodClass, b.vodClass);
}

size_t qHash(const VodDramaItem &v, size_t seed) noexcept
{
    return Hasher{seed}
        .add(v.id).add(v.name).add(v.subName).add(v.pic).add(v.picSlide).add(v.doubanId)
        .add(v.remarks).add(v.type).add(v.time).add(v.actor).add(v.director).add(v.area)
        .add(v.year).add(v.score).add(v.total).add(v.blurb).add(v.tags).add(v.vodClass)
        .seed;
}

template <typename R>
VodSearchData VodSearchData::readFields(const R &r)
{
    VodSearchData d;
    d.list = recordList<VodDramaItem>(r, "list");
    d.page = r.decodeInt(K("page"), 1);
    d.pagecount = r.decodeInt(K("pagecount"), 1);
    d.limit = r.decodeInt(K("limit"), 24);
    d.total = r.decodeInt(K("total"));
    return d;
}

// Joins source and item, e.g. key "abc" and vodId 42 give "abc:42". The number holds no colon, so
// the last colon is always the border, even if the key contains one.
QString VodMatchResult::id() const { return sourceKey + QLatin1Char(':') + QString::number(vodId); }

template <typename R>
VodMatchResult VodMatchResult::readFields(const R &r)
{
    VodMatchResult m;
    m.sourceKey = r.decodeString(K("source_key"));
    m.sourceName = r.decodeString(K("source_name"));
    m.vodId = r.decodeInt64(K("vod_id"));
    m.vodName = r.decodeString(K("vod_name"));
    m.matchConfidence = r.decodeString(K("match_confidence"));
    return m;
}

bool operator==(const VodMatchResult &a, const VodMatchResult &b)
{
    return textEquals(a.sourceKey, b.sourceKey) && textEquals(a.sourceName, b.sourceName)
        && a.vodId == b.vodId && textEquals(a.vodName, b.vodName)
        && textEquals(a.matchConfidence, b.matchConfidence);
}

size_t qHash(const VodMatchResult &v, size_t seed) noexcept
{
    return Hasher{seed}
        .add(v.sourceKey).add(v.sourceName).add(v.vodId).add(v.vodName).add(v.matchConfidence)
        .seed;
}

template <typename R>
VodMatchData VodMatchData::readFields(const R &r)
{
    VodMatchData d;
    d.cached = r.decodeBool(K("cached"));
    d.matches = recordList<VodMatchResult>(r, "matches");
    return d;
}

template <typename R>
VodEpisode VodEpisode::readFields(const R &r)
{
    VodEpisode e;
    e.name = r.decodeString(K("name"));
    e.url = r.decodeString(K("url"));
    return e;
}

bool operator==(const VodEpisode &a, const VodEpisode &b)
{
    return textEquals(a.name, b.name) && textEquals(a.url, b.url);
}

size_t qHash(const VodEpisode &v, size_t seed) noexcept
{
    return Hasher{seed}.add(v.name).add(v.url).seed;
}

template <typename R>
VodDetailData VodDetailData::readFields(const R &r)
{
    // Reads the keys of VodDramaItem except doubanId, time and total, plus the episodes. A renamed
    // shared key has to be changed in both functions.
    VodDetailData d;
    d.id = r.decodeInt64(K("id"));
    d.name = r.decodeString(K("name"));
    d.subName = r.decodeString(K("subName"));
    d.pic = r.decodeString(K("pic"));
    d.picSlide = r.decodeString(K("picSlide"));
    d.remarks = r.decodeString(K("remarks"));
    d.type = r.decodeString(K("type"));
    d.actor = r.decodeString(K("actor"));
    d.director = r.decodeString(K("director"));
    d.area = r.decodeString(K("area"));
    d.year = r.decodeString(K("year"));
    d.score = r.decodeString(K("score"));
    d.blurb = r.decodeString(K("blurb"));
    d.tags = stringList(r, "tags");
    d.vodClass = r.decodeString(K("vod_class"));
    d.episodes = recordList<VodEpisode>(r, "episodes");
    return d;
}

template <typename R>
VodParseData VodParseData::readFields(const R &r)
{
    VodParseData d;
    d.playUrl = r.decodeString(K("play_url"));
    d.proxyUrl = r.decodeString(K("proxy_url"));
    return d;
}

// ---------------------------------------------------------------------------------------------
// PlaybackRequest and DetailTarget

PlaybackRequest::PlaybackRequest() : m_id(QUuid::createUuid()) {}

// Every request built from values draws a fresh UUID, even when all arguments match those of an
// earlier one.
PlaybackRequest::PlaybackRequest(FilmCard film_, QList<VodMatchResult> matches_,
                                 qint64 activeSourceIndex_, QList<VodEpisode> episodes_,
                                 qint64 episodeIndex_, double startPositionSeconds_,
                                 QList<FilmCard> related_)
    : film(std::move(film_)),
      matches(std::move(matches_)),
      activeSourceIndex(activeSourceIndex_),
      episodes(std::move(episodes_)),
      episodeIndex(episodeIndex_),
      startPositionSeconds(startPositionSeconds_),
      related(std::move(related_)),
      m_id(QUuid::createUuid())
{
}

bool operator==(const PlaybackRequest &a, const PlaybackRequest &b)
{
    // The id takes part, so two requests built separately for the same film and episode are
    // unequal.
    return a.m_id == b.m_id && a.film == b.film && a.matches == b.matches
        && a.activeSourceIndex == b.activeSourceIndex && a.episodes == b.episodes
        && a.episodeIndex == b.episodeIndex && a.startPositionSeconds == b.startPositionSeconds
        && a.related == b.related;
}

size_t qHash(const PlaybackRequest &v, size_t seed) noexcept
{
    Hasher h{seed};
    // Hasher has no add() for a QUuid or a FilmCard, so their hashes are fed to combine()
    // directly.
    h.seed = h.combine(qHash(v.uuid()));
    h.seed = h.combine(qHash(v.film, 0));
    return h.add(v.matches).add(v.activeSourceIndex)
        .add(v.episodes).add(v.episodeIndex).add(v.startPositionSeconds).add(v.related)
        .seed;
}

DetailTarget DetailTarget::film(qint64 id, QString doubanId, QString title)
{
    // Fills the film fields alone; source and item keep their defaults, and `kind` tells readers
    // which set counts.
    DetailTarget t;
    t.kind = Kind::Film;
    t.id = id;
    t.doubanId = std::move(doubanId);
    t.title = std::move(title);
    return t;
}

DetailTarget DetailTarget::film(const FilmCard &card)
{
    // A card from VodDramaItem::toFilmCard() has id 0, so targets made from such cards differ by
    // doubanId and title alone.
    return film(card.id, card.doubanId, card.title);
}

DetailTarget DetailTarget::vod(VodSourceInfo source, VodDramaItem item)
{
    DetailTarget t;
    t.kind = Kind::Vod;
    t.source = std::move(source);
    t.item = std::move(item);
    return t;
}

FilmCard DetailTarget::lookupCard() const
{
    if (isVod())
        return item.toFilmCard();
    FilmCard card;
    card.id = id;
    card.doubanId = doubanId;
    card.title = title;
    return card;
}

bool operator==(const DetailTarget &a, const DetailTarget &b)
{
    if (a.kind != b.kind)
        return false;
    // Compares just the fields that belong to the kind; the hash below makes the same choice,
    // which keeps the two consistent.
    if (a.kind == DetailTarget::Kind::Film)
        return a.id == b.id && textEquals(a.doubanId, b.doubanId) && textEquals(a.title, b.title);
    return a.source == b.source && a.item == b.item;
}

size_t qHash(const DetailTarget &v, size_t seed) noexcept
{
    Hasher h{seed};
    // An enum class does not convert by itself, hence the cast.
    h.add(qint64(v.kind));
    if (v.kind == DetailTarget::Kind::Film)
        return h.add(v.id).add(v.doubanId).add(v.title).seed;
    // The cast on the item's hash selects the qint64 overload; a bare size_t would convert equally
    // well to qint64, bool or double and not compile.
    return h.add(v.source.key).add(v.source.name).add(v.source.priority).add(v.source.sortOrder)
        .add(v.source.type).add(qint64(qHash(v.item, 0)))
        .seed;
}

// ---------------------------------------------------------------------------------------------
// cleanHTMLBlurb

QString cleanHTMLBlurb(const QString &html)
{
    if (html.isEmpty())
        return {};
    // \s in the line-break tag: any white space, Unicode separators included.
    static const QRegularExpression lineBreakTag(
        QStringLiteral("<br\\s*/?>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression paragraphEnd(QStringLiteral("</p>"),
                                                 QRegularExpression::CaseInsensitiveOption);
    // Needs at least one character between the brackets and may span lines; a "<" that no ">"
    // follows stays in the text.
    static const QRegularExpression anyTag(QStringLiteral("<[^>]+>"));
    static const QRegularExpression horizontalRun(QStringLiteral("[ \\t\\r]+"));
    static const QRegularExpression lineFeedRun(QStringLiteral("\\n{2,}"));

    QString s = html;
    // Break tags and paragraph ends become line feeds before the general pattern runs, which would
    // otherwise delete them and join the lines.
    s.replace(lineBreakTag, QStringLiteral("\n"));
    s.replace(paragraphEnd, QStringLiteral("\n"));
    s.replace(anyTag, QString());
    // Entities are decoded after the tags are gone, so an escaped "&lt;b&gt;" ends up as the
    // visible text "<b>" and is not removed as a tag.
    s.replace(QLatin1StringView("&nbsp;"), QLatin1StringView(" "));
    s.replace(QLatin1StringView("&amp;"), QLatin1StringView("&"));
    s.replace(QLatin1StringView("&lt;"), QLatin1StringView("<"));
    s.replace(QLatin1StringView("&gt;"), QLatin1StringView(">"));
    s.replace(QLatin1StringView("&quot;"), QLatin1StringView("\""));
    s.replace(QLatin1StringView("&#39;"), QLatin1StringView("'"));
    // Runs after the entities so that decoded spaces merge too: "a&nbsp;&nbsp;b" becomes "a b".
    // Line feeds are left to the next step, where "a<br><br/>b", by now "a\n\nb", becomes "a\nb".
    s.replace(horizontalRun, QStringLiteral(" "));
    s.replace(lineFeedRun, QStringLiteral("\n"));
    return quorlin::text::trimmed(s);
}

// These stand after the readFields templates and in the same source, since they instantiate them.
// A new record needs its own entry, or its fromObject() and decode(FastValue) stay undefined and
// fail to link.
QUORLIN_DEFINE_DECODING(VodSourceInfo)
QUORLIN_DEFINE_DECODING(VodSourcesData)
QUORLIN_DEFINE_DECODING(VodDramaItem)
QUORLIN_DEFINE_DECODING(VodSearchData)
QUORLIN_DEFINE_DECODING(VodMatchResult)
QUORLIN_DEFINE_DECODING(VodMatchData)
QUORLIN_DEFINE_DECODING(VodEpisode)
QUORLIN_DEFINE_DECODING(VodDetailData)
QUORLIN_DEFINE_DECODING(VodParseData)
