/*
 * Turns server records and watch history into the site lists, merged match lists and display texts
 * that the detail screen shows. Results depend on the arguments and on constants, so calls may
 * come in any order, except where one result feeds another: candidateValues fills the values that
 * panelCard and candidateMetaLine read, and resumePoint gives the position that sitePlayLabel
 * names. List merging goes through KeySet, where the first entry to claim a key wins. Fallback
 * chains go through two helpers that treat blanks and null pointers differently: firstNonEmpty for
 * addresses taken as they are, nonEmpty for trimmed values.
 */
#include "DetailFormat.h"

#include "SourceRules.h"
#include "TextRules.h"

#include <QSet>

#include <algorithm>


namespace quorlin::detail {

namespace {

// A set of keys compared as texts are (canonically equivalent keys are one key).
class KeySet
{
public:
    // True when the key was not in the set yet (it is now).
    bool insert(const QString &key)
    {
        // Normalising before both the lookup and the insert is what makes equivalent spellings
        // collide: "é" as one code point and "e" plus a combining accent end up as the same entry.
        // A raw key stored here would break that.
        const QString normal = text::nfc(key);
        if (m_keys.contains(normal))
            return false;
        m_keys.insert(normal);
        return true;
    }

private:
    QSet<QString> m_keys;
};

// Each pointer must be non-null, since it is dereferenced unchecked. The result is a reference to
// one of the caller's strings, so it is valid only as long as that string; a text of blanks counts
// as non-empty.
const QString &firstNonEmpty(std::initializer_list<const QString *> candidates)
{
    // Static because it is returned by reference and has to outlive the call.
    static const QString none;
    for (const QString *s : candidates) {
        if (!s->isEmpty())
            return *s;
    }
    return none;
}

} // namespace

QList<VodSourceInfo> mergeSources(const QList<VodSourceInfo> &enabled,
                                  const QList<VodMatchResult> &matches)
{
    QList<VodSourceInfo> result;
    KeySet seen;
    for (const VodSourceInfo &site : enabled) {
        // The empty test comes first, so an empty key never enters the set. Insertion doubles as
        // the duplicate test, which is why it must run once per site.
        if (site.key.isEmpty() || !seen.insert(site.key))
            continue;
        result.append(site);
    }
    // Runs after the server's sites with the same set, so a site present in both lists keeps its
    // full server record. With sites A, B and matches B, C, C the result is A, B, C, and only C is
    // built from a match.
    for (const VodMatchResult &match : matches) {
        if (match.sourceKey.isEmpty() || !seen.insert(match.sourceKey))
            continue;
        VodSourceInfo site;
        site.key = match.sourceKey;
        site.name = match.sourceName.isEmpty() ? match.sourceKey : match.sourceName;
        result.append(site);
    }
    return result;
}

QString railTitle(const VodSourceInfo &source)
{
    return source.name.isEmpty() ? source.key : source.name;
}

QString siteName(const QList<VodSourceInfo> &sources, const QString &key)
{
    for (const VodSourceInfo &s : sources) {
        if (text::textEquals(s.key, key))
            return railTitle(s);
    }
    return key;
}

VodMatchResult itemMatch(const VodSourceInfo &source, const VodDramaItem &item)
{
    VodMatchResult m;
    m.sourceKey = source.key;
    m.sourceName = railTitle(source);
    m.vodId = item.id;
    m.vodName = item.name;
    return m;
}

FilmDetailData itemDetail(const VodSourceInfo &source, const VodDramaItem &item)
{
    FilmDetailData d;
    d.film = item.toFilmCard();
    d.vodMatches = {itemMatch(source, item)};
    return d;
}

QList<VodMatchResult> mergeItemMatches(const VodMatchResult &own,
                                       const QList<VodMatchResult> &catalogue)
{
    QList<VodMatchResult> result{own};
    KeySet seen;
    // Seeding the set with the own id drops a copy of that match from the catalogue, while other
    // items of the same site stay because the id includes the item id.
    seen.insert(own.id());
    for (const VodMatchResult &m : catalogue) {
        if (seen.insert(m.id()))
            result.append(m);
    }
    return result;
}

QString backdropOrPoster(const FilmCard &film)
{
    return film.backdrop.isEmpty() ? film.poster : film.backdrop;
}

QString posterOrBackdrop(const FilmCard &film)
{
    return film.poster.isEmpty() ? film.backdrop : film.poster;
}

QString activeBackdropURL(bool siteSelected, const std::optional<VodDetailData> &selectedDetail,
                          const std::optional<VodDramaItem> &selectedItem,
                          const std::optional<FilmDetailData> &detail)
{
    if (siteSelected) {
        // Stands in for a missing detail or item, because firstNonEmpty cannot take a null
        // pointer. Its emptiness makes the search move on to the next candidate.
        static const QString none;
        const QString &fromSite = firstNonEmpty({
            selectedDetail ? &selectedDetail->picSlide : &none,
            selectedDetail ? &selectedDetail->pic : &none,
            selectedItem ? &selectedItem->picSlide : &none,
            selectedItem ? &selectedItem->pic : &none,
        });
        // When the selected site offers no picture, control falls through to the shown title's
        // image instead of returning an empty address.
        if (!fromSite.isEmpty())
            return fromSite;
    }
    return detail ? backdropOrPoster(detail->film) : QString();
}

QString factLine(const FilmCard &film)
{
    QStringList parts;
    const QString rate = text::isolated(film.cleanRate());
    // The star is added only to a rate that has text, otherwise a lone star would count as a
    // present part of the line.
    if (!rate.isEmpty())
        parts << QStringLiteral("★ ") + rate;
    // The genres are joined first and enter as a single part, so their own separator stays apart
    // from the one between facts. mid() accepts shorter lists: two genres give two, five give the
    // first three.
    parts << film.year << text::joinIsolated(film.genres.mid(0, factGenreCount), genreSeparator) << film.region
          << film.duration;
    return text::joinPresentIsolated(parts, factSeparator);
}

QString directorsLine(const QStringList &directors)
{
    return directors.isEmpty() ? QString() : directorsPrefix + text::joinIsolated(directors, peopleSeparator);
}

QString actorsLine(const QStringList &actors)
{
    return actors.isEmpty() ? QString()
                            : actorsPrefix + text::joinIsolated(actors.mid(0, listedActorCount), peopleSeparator);
}

QString playButtonLabel(bool quickPlaying, const std::optional<WatchHistoryItem> &history)
{
    // A running search takes precedence over any history. The threshold is exclusive: a position
    // of exactly 5.0 still gives the play-now text, 5.1 gives the resume text.
    if (quickPlaying)
        return matchingText;
    // A NaN progress compares false, so it gives "立即播放".
    if (history && history->progress > resumeThresholdSeconds) {
        return resumePrefix + text::isolated(source::episodeLabel(history->episodeLabel, history->episode));
    }
    return playNowText;
}

QString siteSearchKeyword(const QString &title)
{
    return title;
}

QList<VodDramaItem> hintedCandidates(const QList<VodMatchResult> &matches, const QString &sourceKey,
                                     const QString &title)
{
    QList<VodDramaItem> out;
    for (const VodMatchResult &m : matches) {
        if (m.vodId < 1 || !text::textEquals(m.sourceKey, sourceKey))
            continue;
        VodDramaItem item;
        item.id = m.vodId;
        item.name = m.vodName.isEmpty() ? title : m.vodName;
        out.append(item);
    }
    return out;
}

// Unlike firstNonEmpty, this skips null pointers, ignores texts made only of white space, and
// returns a trimmed copy, so the result does not depend on the lifetime of the arguments.
QString nonEmpty(std::initializer_list<const QString *> values)
{
    for (const QString *v : values) {
        if (!v)
            continue;
        QString t = text::trimmed(*v);
        if (!t.isEmpty())
            return t;
    }
    return QString();
}

CandidateValues candidateValues(const std::optional<VodDetailData> &detail, const VodDramaItem &item,
                                const FilmCard &film)
{
    const VodDetailData *d = detail ? &*detail : nullptr;
    // Gives the address of a detail field, or null when there is no detail, which nonEmpty skips.
    // This lets each chain below list the detail's field ahead of the item's without testing for
    // the detail every time.
    auto of = [d](QString VodDetailData::*field) -> const QString * { return d ? &(d->*field) : nullptr; };
    CandidateValues v;
    v.title = nonEmpty({of(&VodDetailData::name), &item.name, &film.title});
    // Held in a local because posterOrBackdrop returns by value and the chain needs an address
    // that stays valid.
    const QString filmPoster = posterOrBackdrop(film);
    v.poster = nonEmpty({of(&VodDetailData::pic), of(&VodDetailData::picSlide), &item.pic, &item.picSlide,
                         &filmPoster});
    v.score = nonEmpty({of(&VodDetailData::score), &item.score});
    // A zero score is treated as no score, so panelCard falls back to the film's own rate instead
    // of showing 0.
    if (v.score == QLatin1String("0") || v.score == QLatin1String("0.0"))
        v.score.clear();
    v.remarks = nonEmpty({of(&VodDetailData::remarks), &item.remarks});
    v.year = nonEmpty({of(&VodDetailData::year), &item.year});
    // Both type fields rank above both class fields, so the item's type is preferred to the
    // detail's class.
    v.kind = nonEmpty({of(&VodDetailData::type), &item.type, of(&VodDetailData::vodClass), &item.vodClass});
    v.area = nonEmpty({of(&VodDetailData::area), &item.area});
    v.director = nonEmpty({of(&VodDetailData::director), &item.director});
    v.actors = nonEmpty({of(&VodDetailData::actor), &item.actor});
    // Cleaning happens after the choice and the result is tested again on the next line: a blurb
    // that cleans down to nothing gives way to the film's synopsis.
    const QString blurb = cleanHTMLBlurb(nonEmpty({of(&VodDetailData::blurb), &item.blurb}));
    v.synopsis = nonEmpty({&blurb, &film.synopsis});
    // Reads v.poster as the last resort, so it must stay after the poster has been set.
    v.backdrop = nonEmpty({of(&VodDetailData::picSlide), &item.picSlide, &film.backdrop, &v.poster});
    return v;
}

// Starts from a copy, so fields not set here keep the film's values. Title, poster, backdrop and
// synopsis are assigned directly because their chains in candidateValues already end in the film's
// data; score, year, area and remarks hold site data only and need the fallback here.
FilmCard panelCard(const FilmCard &film, const CandidateValues &values)
{
    FilmCard card = film;
    card.title = values.title;
    card.rate = values.score.isEmpty() ? film.rate : values.score;
    card.year = values.year.isEmpty() ? film.year : values.year;
    card.region = values.area.isEmpty() ? film.region : values.area;
    card.episodeInfo = values.remarks.isEmpty() ? film.episodeInfo : values.remarks;
    card.poster = values.poster;
    card.backdrop = values.backdrop;
    card.synopsis = values.synopsis;
    return card;
}

QString candidateMetaLine(const CandidateValues &values)
{
    return text::joinPresentIsolated({values.year, values.kind, values.area}, factSeparator);
}

ResumePoint resumePoint(const std::optional<WatchHistoryItem> &history, const QString &sourceKey,
                        const VodDramaItem &item, qsizetype episodeCount)
{
    ResumePoint r;
    if (!history || !text::textEquals(history->sourceKey, sourceKey))
        return r;
    // A history entry without an item id is accepted on the site key alone; one with an id must
    // match this item, compared as decimal text.
    if (!history->vodId.isEmpty() && history->vodId != QString::number(item.id))
        return r;
    r.belongs = true;
    // Kept at 0 or more because std::clamp requires a lower bound no greater than the upper. A
    // saved index of 30 with 12 episodes becomes 11; with no episodes it becomes 0.
    const qint64 last = std::max<qint64>(0, episodeCount - 1);
    r.episodeIndex = std::clamp<qint64>(history->episode, 0, last);
    r.startSeconds = history->progress;
    return r;
}

QString sitePlayLabel(bool loadingEpisodes, const ResumePoint &resume,
                      const std::optional<WatchHistoryItem> &history)
{
    if (loadingEpisodes)
        return loadingEpisodesText;
    // A NaN progress compares false, so it gives "立即播放".
    if (resume.belongs && history && history->progress > resumeThresholdSeconds)
        return resumePrefix + text::isolated(source::episodeLabel(history->episodeLabel, resume.episodeIndex));
    return playNowText;
}

QString episodeButtonLabel(const VodEpisode &episode, qsizetype index)
{
    return source::episodeLabel(episode.name, index);
}

VodMatchResult chosenMatch(const QString &sourceKey, const QString &siteName, const VodDramaItem &item)
{
    VodMatchResult m;
    m.sourceKey = sourceKey;
    m.sourceName = siteName;
    m.vodId = item.id;
    m.vodName = item.name;
    return m;
}

// Puts the chosen item first and drops every other match of its site, even with a different item
// id, whereas mergeItemMatches compares whole ids. Choosing A:7 from A:3, B:5, A:7 gives A:7, B:5.
// Repeats among the other sites are kept.
QList<VodMatchResult> panelRequestMatches(const VodMatchResult &chosen, const QList<VodMatchResult> &matches)
{
    QList<VodMatchResult> out{chosen};
    for (const VodMatchResult &m : matches) {
        if (!text::textEquals(m.sourceKey, chosen.sourceKey))
            out.append(m);
    }
    return out;
}

QString searchingHeader(const QString &siteName)
{
    return text::isolated(siteName) + searchingSuffix;
}

QString searchingMessage(const QString &siteName, const QString &title)
{
    return QStringLiteral("正在从「") + text::isolated(siteName) + QStringLiteral("」检索《") + text::isolated(title)
           + QStringLiteral("》…");
}

QString notOnSiteText(const QString &siteName, const QString &title)
{
    return QStringLiteral("「") + text::isolated(siteName) + QStringLiteral("」暂未收录《") + text::isolated(title)
           + QStringLiteral("》，请从左侧切换其他资源站");
}

QString candidatesHeader(const QString &siteName, qsizetype count)
{
    return text::isolated(siteName) + QStringLiteral(" \u00B7 共 ") + QString::number(count)
           + QStringLiteral(" 项匹配结果");
}

QString backToListTitle(qsizetype count)
{
    return QStringLiteral("返回列表 (") + QString::number(count) + QLatin1Char(')');
}

QString episodesHeader(qsizetype count)
{
    return QStringLiteral("选集 (") + QString::number(count) + QLatin1Char(')');
}

QString scoreText(const QString &score)
{
    const QString shown = text::isolated(score);
    return shown.isEmpty() ? QString() : QStringLiteral("★ ") + shown;
}

} // namespace quorlin::detail
