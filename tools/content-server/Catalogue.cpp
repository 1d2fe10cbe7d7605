/*
 * Turns the catalogue file into lists of channels, shelves, titles and sites, then crosses titles
 * with sites to get the items each site offers. load() comes first, extend() may then add made-up
 * content, and the lookups serve what is there. The lookups return pointers into the lists, so a
 * pointer holds only until its list changes. Titles are found through a hash of positions, sites
 * and items by scanning.
 */
#include "Catalogue.h"

#include <QFile>
#include <algorithm>
#include <QJsonDocument>

namespace {

// A value that is not an array gives an empty list, and an element that is not a string becomes an
// empty string.
QStringList strings(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &e : v.toArray())
        out << e.toString();
    return out;
}

} // namespace

namespace {

// A site's item for a title. The sites describe a title a little differently from the
// catalogue (their own captions, comma lists, an HTML synopsis).
SiteItem itemFor(const CatalogueSite &s, const CatalogueTitle &t)
{
    SiteItem i;
    i.siteKey = s.key;
    // Each site numbers a title from its own base: base 200000 and title 12 give 200012.
    i.vodId = s.vodBase + t.id;
    i.titleId = t.id;
    i.name = t.title;
    i.year = t.year;
    i.area = t.region;
    // The episode count alone decides between series and film, here and in the remarks below.
    i.type = t.episodes > 1 ? QStringLiteral("连续剧") : QStringLiteral("电影");
    i.vodClass = t.genres.join(QLatin1Char(','));
    i.tags = (s.key == QLatin1String("qingning")) ? t.genres : QStringList();
    i.remarks = t.episodes > 1 ? QStringLiteral("全%1集").arg(t.episodes) : QStringLiteral("HD中字");
    i.score = t.rate.isEmpty() ? QStringLiteral("0.0") : t.rate;
    i.actor = t.actors.join(QLatin1Char(','));
    i.director = t.directors.join(QLatin1Char(','));
    // Passing both texts to one arg() call fills them in a single pass, so a "%2" inside a
    // synopsis is not taken for a placeholder.
    i.blurb = QStringLiteral("<p>%1</p><p>来源：%2</p>").arg(t.synopsis, s.name);
    i.doubanId = t.doubanId;
    i.episodes = t.episodes;
    return i;
}

} // namespace

// Appends to the lists without clearing them, so it is meant for one call on a fresh object.
// `error` must not be null, as it is written on each failure. A failure at the final check leaves
// the lists filled.
bool Catalogue::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open the catalogue %1: %2").arg(path, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    // Text that fails to parse gives a null document, so this one test catches both broken JSON
    // and a root of another kind.
    if (!doc.isObject()) {
        *error = QStringLiteral("the catalogue %1 is not a JSON object: %2").arg(path, parseError.errorString());
        return false;
    }
    // From here a missing or mistyped key is no error: it reads as an empty string, zero or an
    // empty array.
    const QJsonObject root = doc.object();
    siteName = root.value(QLatin1String("site_name")).toString();
    filters = root.value(QLatin1String("filters")).toObject();

    for (const QJsonValue &v : root.value(QLatin1String("channels")).toArray()) {
        const QJsonObject o = v.toObject();
        channels.append({o.value(QLatin1String("id")).toInteger(), o.value(QLatin1String("title")).toString(),
                         o.value(QLatin1String("path")).toString(),
                         o.value(QLatin1String("sub_categories")).toArray()});
    }
    for (const QJsonValue &v : root.value(QLatin1String("hero")).toArray())
        hero.append(v.toInteger());
    for (const QJsonValue &v : root.value(QLatin1String("shelves")).toArray()) {
        const QJsonObject o = v.toObject();
        ShelfInfo s;
        s.id = o.value(QLatin1String("id")).toString();
        s.title = o.value(QLatin1String("title")).toString();
        s.layout = o.value(QLatin1String("layout")).toString();
        s.channel = o.value(QLatin1String("channel")).toString();
        for (const QJsonValue &i : o.value(QLatin1String("items")).toArray())
            s.items.append(i.toInteger());
        shelves.append(s);
    }
    for (const QJsonValue &v : root.value(QLatin1String("titles")).toArray()) {
        const QJsonObject o = v.toObject();
        CatalogueTitle t;
        t.id = o.value(QLatin1String("id")).toInteger();
        t.doubanId = o.value(QLatin1String("douban_id")).toString();
        t.title = o.value(QLatin1String("title")).toString();
        t.rate = o.value(QLatin1String("rate")).toString();
        t.year = o.value(QLatin1String("year")).toString();
        t.region = o.value(QLatin1String("region")).toString();
        t.channel = o.value(QLatin1String("channel")).toString();
        t.mediaType = o.value(QLatin1String("media_type")).toString();
        t.genres = strings(o.value(QLatin1String("genres")));
        t.directors = strings(o.value(QLatin1String("directors")));
        t.actors = strings(o.value(QLatin1String("actors")));
        t.duration = o.value(QLatin1String("duration")).toString();
        t.episodeInfo = o.value(QLatin1String("episode_info")).toString();
        t.synopsis = o.value(QLatin1String("synopsis")).toString();
        // A missing, zero or negative count becomes 1, so each title has at least one episode.
        t.episodes = qMax(1, o.value(QLatin1String("episodes")).toInt(1));
        t.hot = o.value(QLatin1String("hot")).toInt();
        t.sites = strings(o.value(QLatin1String("sites")));
        // The size before the append is the position the title is about to take. If an id occurs
        // twice, both titles stay in the list but lookups find the later one.
        m_titleIndex.insert(t.id, titles.size());
        titles.append(t);
    }
    for (const QJsonValue &v : root.value(QLatin1String("sites")).toArray()) {
        const QJsonObject o = v.toObject();
        CatalogueSite s;
        s.key = o.value(QLatin1String("key")).toString();
        s.name = o.value(QLatin1String("name")).toString();
        s.priority = o.value(QLatin1String("priority")).toInt();
        s.sortOrder = o.value(QLatin1String("sort_order")).toInt();
        s.type = o.value(QLatin1String("type")).toString();
        s.delivery = o.value(QLatin1String("delivery")).toString();
        s.vodBase = o.value(QLatin1String("vod_base")).toInteger();
        sites.append(s);
    }

    // One item per title and site that carries it.
    for (const CatalogueSite &s : std::as_const(sites))
        for (const CatalogueTitle &t : std::as_const(titles))
            if (t.sites.contains(s.key))
                items.append(itemFor(s, t));
    for (const QJsonValue &v : root.value(QLatin1String("site_only")).toArray()) {
        const QJsonObject o = v.toObject();
        // titleId stays 0 because no catalogue title stands behind the item; extend() relies on
        // that when it picks items for sequels.
        SiteItem i;
        i.siteKey = o.value(QLatin1String("site")).toString();
        i.vodId = o.value(QLatin1String("vod_id")).toInteger();
        i.name = o.value(QLatin1String("name")).toString();
        i.year = o.value(QLatin1String("year")).toString();
        i.area = o.value(QLatin1String("area")).toString();
        i.type = o.value(QLatin1String("type")).toString();
        i.vodClass = o.value(QLatin1String("vod_class")).toString();
        i.episodes = qMax(1, o.value(QLatin1String("episodes")).toInt(1));
        i.remarks = i.episodes > 1 ? QStringLiteral("更新至%1集").arg(i.episodes) : QString();
        i.score = QStringLiteral("7.0");
        i.blurb = QStringLiteral("<p>%1：本站独家内容。</p>").arg(i.name);
        items.append(i);
    }
    // Checked last, when both lists are complete.
    if (titles.isEmpty() || sites.isEmpty()) {
        *error = QStringLiteral("the catalogue %1 holds no titles or no sites").arg(path);
        return false;
    }
    return true;
}

// Keeps the index, the titles and the items in step. The sites must already be in place, because a
// key in t.sites without a matching site yields no item. `t` must not refer to an element of
// `titles`: the append may move the list, and `t` is read again afterwards.
void Catalogue::addTitle(const CatalogueTitle &t)
{
    m_titleIndex.insert(t.id, titles.size());
    titles.append(t);
    for (const CatalogueSite &s : std::as_const(sites))
        if (t.sites.contains(s.key))
            items.append(itemFor(s, t));
}

// The order of the steps matters. Extra sites come before sequels, so their items get sequels too;
// made-up titles come after, so they get none.
bool Catalogue::extend(const CatalogueExtras &extras, QString *error)
{
    // All paths are checked before anything is added, so a failure leaves the catalogue as it was.
    for (auto it = extras.channelSizes.constBegin(); it != extras.channelSizes.constEnd(); ++it) {
        const bool known = std::any_of(channels.cbegin(), channels.cend(),
                                       [&](const ChannelInfo &c) { return c.path == it.key(); });
        if (!known) {
            *error = QStringLiteral("no channel with the path \"%1\"").arg(it.key());
            return false;
        }
    }

    // More sites, each carrying every title the first site carries, under its own key and name.
    if (extras.extraSites > 0 && !sites.isEmpty()) {
        // Both are copies: appending to `sites` could move the first site, and `titles` is edited
        // inside the loop.
        const CatalogueSite first = sites.first();
        const QList<CatalogueTitle> carried = titles;
        for (int n = 1; n <= extras.extraSites; ++n) {
            CatalogueSite s;
            // Padded to two digits, so 1 gives "extra01" and 12 gives "extra12".
            s.key = QStringLiteral("extra%1").arg(n, 2, 10, QLatin1Char('0'));
            s.name = QStringLiteral("扩展资源%1").arg(n, 2, 10, QLatin1Char('0'));
            s.priority = 0;
            s.sortOrder = int(sites.size()) + 1;
            s.type = first.type;
            s.delivery = first.delivery;
            // The bases are 200000, 300000 and so on, which leaves each extra site 100000 numbers,
            // enough for the ids from 9000 and 10001 upwards that are added below.
            s.vodBase = 100000 * (n + 1);
            sites.append(s);
            // The titles must name the new site as well, or the item list and the titles' own site
            // lists would disagree.
            for (CatalogueTitle &t : titles)
                if (t.sites.contains(first.key))
                    t.sites.append(s.key);
            for (const CatalogueTitle &t : carried)
                if (t.sites.contains(first.key))
                    items.append(itemFor(s, t));
        }
    }

    // A second item beside every catalogue item of a site, found by the same title search:
    // "<title> 续篇", 12 episodes, vod id 500 above the item's own, in no catalogue.
    if (extras.sequels) {
        // Looping over a copy keeps the loop valid while `items` grows, and keeps sequels from
        // getting sequels.
        const QList<SiteItem> carried = items;
        for (const SiteItem &own : carried) {
            // Items found only on one site have no catalogue title and are passed over.
            if (own.titleId <= 0)
                continue;
            // What is not overwritten below, such as site, year, area and cast, stays that of the
            // original item.
            SiteItem i = own;
            i.titleId = 0;
            // Item 200012 gets the sequel 200512. Two titles of a site whose ids differ by exactly
            // 500 would clash.
            i.vodId = own.vodId + 500;
            i.name = own.name + QStringLiteral(" 续篇");
            i.episodes = 12;
            i.type = QStringLiteral("连续剧");
            i.remarks = QStringLiteral("全12集");
            i.doubanId.clear();
            i.blurb = QStringLiteral("<p>%1：续篇。</p>").arg(own.name);
            items.append(i);
        }
    }

    // Made-up titles after the real ones (least watched, so they also sort last), on every
    // site that carries the whole catalogue.
    QStringList everySite;
    // Sites count as carrying everything if they are the first one or their key starts with
    // "extra", the form given to the added sites above.
    for (const CatalogueSite &s : std::as_const(sites))
        if (s.key == sites.first().key || s.key.startsWith(QLatin1String("extra")))
            everySite << s.key;
    // One counter runs through all channels, so made-up ids do not repeat between them.
    qint64 nextId = kFirstMadeUpId;
    for (const ChannelInfo &c : std::as_const(channels)) {
        // -1 marks a channel nobody asked to fill. A size of 0 is accepted but adds nothing.
        const int wanted = extras.channelSizes.value(c.path, -1);
        if (wanted < 0)
            continue;
        const CatalogueTitle *model = nullptr;
        int have = 0;
        for (const CatalogueTitle &t : std::as_const(titles))
            if (t.channel == c.path) {
                model = model ? model : &t;
                ++have;
            }
        // A channel without a title offers nothing to copy from, so it stays empty whatever size
        // was asked for.
        if (!model)
            continue;
        // Copied because addTitle() appends to `titles`, which may move the title `model` points
        // to.
        const CatalogueTitle pattern = *model;
        // Only the shortfall is added: with 10 titles and 12 wanted, n takes 11 and 12. A channel
        // that already holds enough is not cut down.
        for (int n = have + 1; n <= wanted; ++n) {
            CatalogueTitle t = pattern;
            t.id = nextId++;
            // Id 10001 is padded to 0010001 and becomes "90010001".
            t.doubanId = QStringLiteral("9%1").arg(t.id, 7, 10, QLatin1Char('0'));
            t.title = QStringLiteral("%1片单第%2部").arg(c.title).arg(n);
            t.hot = 0;
            t.sites = everySite;
            t.synopsis = QStringLiteral("%1频道的第%2部作品。").arg(c.title).arg(n);
            addTitle(t);
        }
    }

    if (extras.sourcelessTitle && !channels.isEmpty()) {
        const ChannelInfo &c = channels.first();
        CatalogueTitle t;
        // Borrows the remaining fields, such as year and genres, from the channel's first title.
        // If the channel has none, the defaults stay.
        for (const CatalogueTitle &o : std::as_const(titles))
            if (o.channel == c.path) {
                t = o;
                break;
            }
        t.id = kSourcelessId;
        t.doubanId = QStringLiteral("39000000");
        t.title = QStringLiteral("无源孤影");
        t.directors = {QStringLiteral("林无名")};
        t.actors = {QStringLiteral("沈无踪")};
        t.synopsis = QStringLiteral("《无源孤影》暂无可播放的来源。");
        t.channel = c.path;
        // One above the made-up titles, which have 0.
        t.hot = 1;
        // The copied site list must be emptied before addTitle(), or the title would get items and
        // so have sources.
        t.sites.clear();
        addTitle(t);
        // Only the first shelf of that channel receives it; without such a shelf the title is
        // still in its channel.
        for (ShelfInfo &s : shelves)
            if (s.channel == c.path) {
                s.items.append(t.id);
                break;
            }
    }
    return true;
}

// Stored positions stay right because titles are only ever appended. Returns null for an unknown
// id.
const CatalogueTitle *Catalogue::title(qint64 id) const
{
    const auto it = m_titleIndex.constFind(id);
    return it == m_titleIndex.constEnd() ? nullptr : &titles[*it];
}

const CatalogueSite *Catalogue::site(const QString &key) const
{
    for (const CatalogueSite &s : sites)
        if (s.key == key)
            return &s;
    return nullptr;
}

// Both parts are needed, since vod numbers are counted per site and may repeat between sites. The
// first match wins; null means there is none.
const SiteItem *Catalogue::item(const QString &siteKey, qint64 vodId) const
{
    for (const SiteItem &i : items)
        if (i.siteKey == siteKey && i.vodId == vodId)
            return &i;
    return nullptr;
}

// Keeps the order of `items`: catalogue items first, then those found only on this site, then
// additions. An unknown key gives an empty list.
QList<const SiteItem *> Catalogue::itemsOf(const QString &siteKey) const
{
    QList<const SiteItem *> out;
    for (const SiteItem &i : items)
        if (i.siteKey == siteKey)
            out.append(&i);
    return out;
}
