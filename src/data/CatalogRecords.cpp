/*
 * Turns the JSON of the catalogue calls into records and gives the records that are compared their
 * equality and hash. Each readFields() fills a default record from a reader, key by key; larger
 * records decode their nested ones through the same mechanism, so a channel list reaches down to
 * its sub-categories and a shelf to its cards. An operator== and the qHash beside it must cover
 * the same fields, and the fallbacks used here must match the member initializers in the header.
 */
#include "CatalogRecords.h"

#include "RecordSupport.h"

#include <algorithm>

using namespace quorlin::records;

QString FilmCard::stableId() const
{
    // The id is 0 in a default card, so a card without a server id needs another key: id 42 gives
    // "id:42", while id 0 with doubanId "77" and title "Dune" gives "77:Dune". The "id:" prefix
    // marks which of the two forms a key has.
    if (id >= 1)
        return QStringLiteral("id:") + QString::number(id);
    return doubanId + QLatin1Char(':') + title;
}

QString FilmCard::cleanRate() const { return trimmedRate(rate); }

// The reader type is a template parameter, so the one list of keys serves whichever reader the
// decoding is instantiated with.
template <typename R>
FilmCard FilmCard::readFields(const R &r)
{
    FilmCard c;
    c.id = r.decodeInt64(K("id"));
    c.doubanId = r.decodeString(K("douban_id"));
    c.title = r.decodeString(K("title"));
    c.rate = r.decodeString(K("rate"));
    c.year = r.decodeString(K("year"));
    c.region = r.decodeString(K("region"));
    c.duration = r.decodeString(K("duration"));
    c.episodeInfo = r.decodeString(K("episode_info"));
    c.mediaType = r.decodeString(K("media_type"));
    c.genres = stringList(r, "genres");
    c.directors = stringList(r, "directors");
    c.actors = stringList(r, "actors");
    c.poster = r.decodeString(K("poster"));
    c.backdrop = r.decodeString(K("backdrop"));
    c.synopsis = r.decodeString(K("synopsis"));
    return c;
}

// Compares the stored fields only; stableId and cleanRate are derived from them and need no check.
// Two cards for the same title with different posters are therefore unequal although their
// stableId is the same.
bool operator==(const FilmCard &a, const FilmCard &b)
{
    return a.id == b.id && textEquals(a.doubanId, b.doubanId) && textEquals(a.title, b.title)
        && textEquals(a.rate, b.rate) && textEquals(a.year, b.year)
        && textEquals(a.region, b.region) && textEquals(a.duration, b.duration)
        && textEquals(a.episodeInfo, b.episodeInfo) && textEquals(a.mediaType, b.mediaType)
        && textListEquals(a.genres, b.genres) && textListEquals(a.directors, b.directors)
        && textListEquals(a.actors, b.actors) && textEquals(a.poster, b.poster)
        && textEquals(a.backdrop, b.backdrop) && textEquals(a.synopsis, b.synopsis);
}

// Takes in exactly the fields that operator== compares. A field hashed here but not compared there
// could give equal cards different hashes, and hash containers would then miss them.
size_t qHash(const FilmCard &v, size_t seed) noexcept
{
    return Hasher{seed}
        .add(v.id).add(v.doubanId).add(v.title).add(v.rate).add(v.year).add(v.region)
        .add(v.duration).add(v.episodeInfo).add(v.mediaType).add(v.genres).add(v.directors)
        .add(v.actors).add(v.poster).add(v.backdrop).add(v.synopsis)
        .seed;
}

template <typename R>
TvSubCategory TvSubCategory::readFields(const R &r)
{
    TvSubCategory s;
    s.id = r.decodeInt64(K("id"));
    s.title = r.decodeString(K("title"));
    s.key = r.decodeString(K("key"));
    // The fallback repeats the initializer of TvSubCategory::kind; change both together, or a
    // decoded record and a default one will disagree.
    s.kind = r.decodeString(K("kind"), QStringLiteral("genre"));
    return s;
}

bool operator==(const TvSubCategory &a, const TvSubCategory &b)
{
    return a.id == b.id && textEquals(a.title, b.title) && textEquals(a.key, b.key)
        && textEquals(a.kind, b.kind);
}

size_t qHash(const TvSubCategory &v, size_t seed) noexcept
{
    return Hasher{seed}.add(v.id).add(v.title).add(v.key).add(v.kind).seed;
}

template <typename R>
TvChannel TvChannel::readFields(const R &r)
{
    TvChannel c;
    c.id = r.decodeInt64(K("id"));
    c.title = r.decodeString(K("title"));
    c.path = r.decodeString(K("path"));
    c.subCategories = recordList<TvSubCategory>(r, "sub_categories");
    return c;
}

// The sub-categories are compared with QList's operator==, element by element, so the same entries
// in another order make the channels unequal.
bool operator==(const TvChannel &a, const TvChannel &b)
{
    return a.id == b.id && textEquals(a.title, b.title) && textEquals(a.path, b.path)
        && a.subCategories == b.subCategories;
}

size_t qHash(const TvChannel &v, size_t seed) noexcept
{
    return Hasher{seed}.add(v.id).add(v.title).add(v.path).add(v.subCategories).seed;
}

template <typename R>
TvShelf TvShelf::readFields(const R &r)
{
    TvShelf s;
    s.id = r.decodeString(K("id"));
    s.title = r.decodeString(K("title"));
    // Same value as the initializer of TvShelf::layout, so a default shelf and one decoded without
    // a layout agree.
    s.layout = r.decodeString(K("layout"), QStringLiteral("poster"));
    s.channel = r.decodeString(K("channel"));
    s.items = recordList<FilmCard>(r, "items");
    return s;
}

bool operator==(const TvShelf &a, const TvShelf &b)
{
    // Comparing the items compares each card in full, so a change to a single rating makes the
    // shelf unequal.
    return textEquals(a.id, b.id) && textEquals(a.title, b.title)
        && textEquals(a.layout, b.layout) && textEquals(a.channel, b.channel)
        && a.items == b.items;
}

size_t qHash(const TvShelf &v, size_t seed) noexcept
{
    return Hasher{seed}.add(v.id).add(v.title).add(v.layout).add(v.channel).add(v.items).seed;
}

template <typename R>
SortOption SortOption::readFields(const R &r)
{
    SortOption s;
    s.label = r.decodeString(K("label"));
    s.value = r.decodeString(K("value"));
    return s;
}

bool operator==(const SortOption &a, const SortOption &b)
{
    return textEquals(a.label, b.label) && textEquals(a.value, b.value);
}

size_t qHash(const SortOption &v, size_t seed) noexcept
{
    return Hasher{seed}.add(v.label).add(v.value).seed;
}

template <typename R>
FilterPresets FilterPresets::readFields(const R &r)
{
    FilterPresets f;
    f.genres = stringList(r, "genres");
    f.years = stringList(r, "years");
    f.regions = stringList(r, "regions");
    f.sorts = recordList<SortOption>(r, "sorts");
    return f;
}

template <typename R>
ChannelsData ChannelsData::readFields(const R &r)
{
    ChannelsData c;
    c.channels = recordList<TvChannel>(r, "channels");
    // A nested object that yields no record becomes empty presets, so the channels still arrive
    // when the filters do not. The word "template" is needed because the type of r depends on a
    // template parameter.
    c.filters = r.template decodeNested<FilterPresets>(K("filters")).value_or(FilterPresets{});
    return c;
}

template <typename R>
FilmPageData FilmPageData::readFields(const R &r)
{
    FilmPageData p;
    p.items = recordList<FilmCard>(r, "items");
    p.total = r.decodeInt64(K("total"));
    // The explicit qint64 lets std::max take arguments of different integer types. The lower bound
    // turns a page of 0 or -3 into 1.
    p.page = std::max<qint64>(1, r.decodeInt(K("page"), 1));
    // Fallback and lower bound are separate steps: the fallback gives 20, whereas a decoded 0 is
    // raised to 1 and not to 20. A decoded page size can therefore be used as a divisor.
    p.pageSize = std::max<qint64>(1, r.decodeInt(K("page_size"), 20));
    // Taken from the answer and not worked out from total and pageSize, so the fallback of 1
    // applies whatever total says.
    p.totalPages = std::max<qint64>(1, r.decodeInt(K("total_pages"), 1));
    return p;
}

// Every record that carries QUORLIN_RECORD_DECODING in the header has its line here, below the
// readFields() bodies, because those templates are defined only in this source.
QUORLIN_DEFINE_DECODING(FilmCard)
QUORLIN_DEFINE_DECODING(TvSubCategory)
QUORLIN_DEFINE_DECODING(TvChannel)
QUORLIN_DEFINE_DECODING(TvShelf)
QUORLIN_DEFINE_DECODING(SortOption)
QUORLIN_DEFINE_DECODING(FilterPresets)
QUORLIN_DEFINE_DECODING(ChannelsData)
QUORLIN_DEFINE_DECODING(FilmPageData)
