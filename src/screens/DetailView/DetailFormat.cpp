/*
 * Prepares what the detail screen shows: the list of source sites, the matches, the pictures and
 * the text lines. The functions keep no state between calls and work on values passed in. Lists
 * are merged by appending to a result while a KeySet remembers which keys are taken, so earlier
 * entries win and order is kept. Texts and pictures follow fallback chains in which an empty
 * string means "not given" and the next candidate is tried.
 */
#include "DetailFormat.h"

#include "SourceRules.h"
#include "TextRules.h"

#include <QSet>


namespace quorlin::detail {

namespace {

// A set of keys compared as texts are (canonically equivalent keys are one key).
class KeySet
{
public:
    // True when the key was not in the set yet (it is now).
    bool insert(const QString &key)
    {
        // Normalizing first lets a plain QSet do the comparison: "é" as one character and as "e"
        // plus a combining accent become the same key.
        const QString normal = text::nfc(key);
        if (m_keys.contains(normal))
            return false;
        m_keys.insert(normal);
        return true;
    }

private:
    QSet<QString> m_keys;
};

// Returns a reference to one of the candidates or to the static empty text, so the strings pointed
// to must outlive the use of the result. The pointers themselves must not be null.
const QString &firstNonEmpty(std::initializer_list<const QString *> candidates)
{
    static const QString none;
    for (const QString *s : candidates) {
        if (!s->isEmpty())
            return *s;
    }
    return none;
}

} // namespace

// Enabled sites come first and keep their own data when a match has the same key. Enabled a with
// matches b, a, b gives a, b. Entries with an empty key are dropped from both lists.
QList<VodSourceInfo> mergeSources(const QList<VodSourceInfo> &enabled,
                                  const QList<VodMatchResult> &matches)
{
    QList<VodSourceInfo> result;
    KeySet seen;
    for (const VodSourceInfo &site : enabled) {
        if (site.key.isEmpty() || !seen.insert(site.key))
            continue;
        result.append(site);
    }
    for (const VodMatchResult &match : matches) {
        if (match.sourceKey.isEmpty() || !seen.insert(match.sourceKey))
            continue;
        // A match carries just a key and a name for the site, so the other fields keep their
        // defaults.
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

// The first source with an equal key decides. An unknown key is returned itself, so the caller
// still has something to show.
QString siteName(const QList<VodSourceInfo> &sources, const QString &key)
{
    for (const VodSourceInfo &s : sources) {
        if (text::textEquals(s.key, key))
            return railTitle(s);
    }
    return key;
}

// The name goes through railTitle, so a site without a name appears under its key here as well.
VodMatchResult itemMatch(const VodSourceInfo &source, const VodDramaItem &item)
{
    VodMatchResult m;
    m.sourceKey = source.key;
    m.sourceName = railTitle(source);
    m.vodId = item.id;
    m.vodName = item.name;
    return m;
}

// Gives a site's item the shape of a catalogue detail, with the item itself as the sole match.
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
    // Marks own as taken, so the catalogue's entry with the same id is dropped and own stays in
    // front.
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
        // Gives the list below something valid to point to when an optional is empty; an empty
        // text is then passed over like any missing picture.
        static const QString none;
        const QString &fromSite = firstNonEmpty({
            selectedDetail ? &selectedDetail->picSlide : &none,
            selectedDetail ? &selectedDetail->pic : &none,
            selectedItem ? &selectedItem->picSlide : &none,
            selectedItem ? &selectedItem->pic : &none,
        });
        if (!fromSite.isEmpty())
            return fromSite;
    }
    // Also reached with a site selected when none of its four pictures is set, so the catalogue's
    // picture fills in.
    return detail ? backdropOrPoster(detail->film) : QString();
}

// Facts are collected first and joined at the end, so a missing one leaves no doubled separator.
QString factLine(const FilmCard &film)
{
    QStringList parts;
    const QString rate = film.cleanRate();
    if (!rate.isEmpty())
        parts << QStringLiteral("★ ") + rate;
    if (!film.year.isEmpty())
        parts << film.year;
    // mid copes with a shorter list: fewer genres than factGenreCount are all kept, and no genres
    // give an empty text, which adds no part.
    const QString genres = film.genres.mid(0, factGenreCount).join(genreSeparator);
    if (!genres.isEmpty())
        parts << genres;
    if (!film.region.isEmpty())
        parts << film.region;
    if (!film.duration.isEmpty())
        parts << film.duration;
    return parts.join(factSeparator);
}

QString directorsLine(const QStringList &directors)
{
    return directors.isEmpty() ? QString() : directorsPrefix + directors.join(peopleSeparator);
}

// Cuts the list at listedActorCount without marking the cut, whereas directorsLine names everyone.
QString actorsLine(const QStringList &actors)
{
    return actors.isEmpty() ? QString()
                            : actorsPrefix + actors.mid(0, listedActorCount).join(peopleSeparator);
}

QString playButtonLabel(bool quickPlaying, const std::optional<WatchHistoryItem> &history)
{
    // Comes first, so a running match hides the resume label even when there is progress to
    // resume.
    if (quickPlaying)
        return matchingText;
    // A NaN progress compares false, so it gives "立即播放".
    if (history && history->progress > resumeThresholdSeconds) {
        // Reached only above the threshold; progress exactly equal to resumeThresholdSeconds still
        // gives playNowText.
        return resumePrefix + source::episodeLabel(history->episodeLabel, history->episode);
    }
    return playNowText;
}

} // namespace quorlin::detail
