/*
 * Answers HTTP requests for a film catalogue, its media, pictures, downloads and member data, with
 * faults that can be switched on by path or by site. handle() logs a request, applies the path
 * rules and passes it on, at once or after a delay, to route(), which hands "api/" paths to
 * routeApi(). API answers are built from m_catalogue and m_members and wrapped by envelope().
 * setBaseUrl() has to run before requests are served, because play and picture addresses are built
 * on m_base and vodParse() recognises them by it. Replies go through a callback, so one may come
 * late or not at all.
 */
#include "ContentService.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

QJsonArray toArray(const QStringList &list)
{
    QJsonArray a;
    for (const QString &s : list)
        a.append(s);
    return a;
}

QRegularExpression globToRegex(const QString &glob)
{
    QString re;
    for (const QChar c : glob) {
        if (c == QLatin1Char('*'))
            re += QLatin1String(".*");
        else if (c == QLatin1Char('?'))
            re += QLatin1Char('.');
        else
            re += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(re));
}

// Removes the whole run of slashes at both ends and leaves inner ones alone: "//api/tv/home/"
// becomes "api/tv/home". Fault patterns and request paths both pass through here, which is what
// lets the two be compared.
QString stripSlashes(QString s)
{
    while (s.startsWith(QLatin1Char('/')))
        s.remove(0, 1);
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}

// Zero means "not given" and yields the fallback; other values are pulled into lo..hi. With 1, 100
// and 20, a limit of 0 gives 20, 500 gives 100 and -3 gives 1. The value arrives as 64 bits so
// that a large number from a JSON body is clamped before it is narrowed to int.
int clampInt(qint64 v, int lo, int hi, int fallback)
{
    if (v == 0)
        return fallback;
    return int(std::clamp<qint64>(v, lo, hi));
}

} // namespace

// Turns one fault option into a rule. On failure *error is filled and *rule is left untouched; on
// success *error is left untouched, so the caller has to go by the return value.
bool FaultRule::parse(Kind kind, const QString &text, FaultRule *rule, QString *error)
{
    // Latency and status rules are written PATTERN=VALUE; for the other kinds the whole text is
    // the pattern, even if it holds an "=".
    const bool needsValue = kind == Kind::Latency || kind == Kind::Status;
    QString pattern = text;
    int value = 0;
    if (needsValue) {
        // The last "=" splits the text, so the pattern itself may contain one. "api/tv/home=503"
        // splits at index 11 into the pattern "api/tv/home" and the value 503.
        const qsizetype eq = text.lastIndexOf(QLatin1Char('='));
        bool ok = false;
        if (eq > 0)
            value = text.mid(eq + 1).toInt(&ok);
        // An "=" at index 0 leaves no pattern and is refused together with a missing one. A
        // latency of 0 is accepted and simply adds no delay; a status has to lie in 100..599.
        if (eq <= 0 || !ok || value < 0 || (kind == Kind::Status && (value < 100 || value > 599))) {
            *error = QStringLiteral("expected PATTERN=%1, got \"%2\"")
                         .arg(kind == Kind::Latency ? QStringLiteral("MILLISECONDS") : QStringLiteral("STATUS"), text);
            return false;
        }
        pattern = text.left(eq);
    }
    pattern = stripSlashes(pattern.trimmed());
    // Text such as "/=500" passes the check above, yet nothing is left of its pattern once the
    // slashes are gone. An empty pattern would match the empty path, which is the root page.
    if (pattern.isEmpty()) {
        *error = QStringLiteral("empty path pattern in \"%1\"").arg(text);
        return false;
    }
    rule->kind = kind;
    rule->pattern = globToRegex(pattern);
    rule->value = value;
    return true;
}

// The common wrapper of the API answers: a code, a message and the payload under "data". Compact
// output keeps it on one line.
QByteArray envelope(const QJsonValue &data, int code, const QString &msg)
{
    QJsonObject o{{QStringLiteral("code"), code}, {QStringLiteral("msg"), msg}, {QStringLiteral("data"), data}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

HttpResponse okAnswer(const QJsonValue &data)
{
    return HttpResponse::json(200, envelope(data));
}

// Keeps "data" in the object as null, so a client finds the same three keys on failure as on
// success. The HTTP status and the code inside the body are separate arguments, though the callers
// here pass the same number for both.
HttpResponse errorAnswer(int httpStatus, int code, const QString &msg)
{
    return HttpResponse::json(httpStatus, envelope(QJsonValue::Null, code, msg));
}

// m_members is built from m_options, not from the parameter, which has been moved from by then.
// Members are initialised in the order the class declares them, so m_options must stay declared
// ahead of m_members. The media pointer may be null; media requests then get a 404.
ContentService::ContentService(Catalogue catalogue, ServiceOptions options, MediaLibrary *media)
    : m_catalogue(std::move(catalogue)), m_options(std::move(options)), m_media(media),
      m_members(m_options.email, m_options.password)
{
}

// The base is stored before seeding because the seeded entries contain full cover and play
// addresses made from m_base. It should come without a trailing slash, since the addresses are
// joined with "/images/...", "/media/..." and the like. Each call seeds again unless emptyMember
// is set.
void ContentService::setBaseUrl(const QString &base)
{
    m_base = base;
    m_members.setBaseUrl(base);
    if (!m_options.emptyMember)
        seedMember();
}

// Opens for appending, so earlier runs' lines stay in the file. After a failure m_log is null
// again, which logRequest() takes as "no log wanted", and the service can go on without one.
bool ContentService::openLog(const QString &path, QString *error)
{
    m_log = std::make_unique<QFile>(path);
    if (!m_log->open(QIODevice::WriteOnly | QIODevice::Append)) {
        *error = QStringLiteral("cannot open the request log %1: %2").arg(path, m_log->errorString());
        // The error text above has to be read first, as it belongs to the file object that is
        // destroyed here.
        m_log.reset();
        return false;
    }
    return true;
}

// Writes one JSON object per request and line. handle() calls it before any fault is applied, so
// requests that are left hanging or answered with a forced error are logged as well.
void ContentService::logRequest(const HttpRequest &request)
{
    if (!m_log)
        return;
    QJsonObject headers;
    for (const auto &h : request.headers) {
        const QString name = QString::fromLatin1(h.first);
        const QString value = QString::fromUtf8(h.second);
        // A JSON object holds one value per name, so a repeated header is joined to the earlier
        // one: "a" and then "b" under the same name are logged as "a, b". Without this the last
        // one would replace the others.
        headers.insert(name, headers.contains(name) ? headers.value(name).toString() + QStringLiteral(", ") + value : value);
    }
    const QJsonObject line{
        {QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
        {QStringLiteral("method"), QString::fromLatin1(request.method)},
        {QStringLiteral("target"), QString::fromUtf8(request.target)},
        {QStringLiteral("headers"), headers},
        {QStringLiteral("body"), QString::fromUtf8(request.body)}};
    m_log->write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    // Flushed per request so that a reader following the file sees the line while the server is
    // still running.
    m_log->flush();
}

// Combines all fault rules that match the path, then answers or routes. The request is passed on
// unchanged; route() strips its path again for itself.
void ContentService::handle(const HttpRequest &request, HttpResponder respond)
{
    logRequest(request);
    const QString path = stripSlashes(request.path);
    int latency = 0;
    const FaultRule *forced = nullptr;
    // The whole list is scanned, and the kinds combine differently. A matching hang ends the
    // request wherever it stands in the list. Of several latencies the largest counts, not the
    // sum: 200 and 800 give 800 ms. Of the remaining kinds the first match is taken, and it can be
    // combined with a latency.
    for (const FaultRule &rule : std::as_const(m_options.faults)) {
        if (!rule.pattern.match(path).hasMatch())
            continue;
        if (rule.kind == FaultRule::Kind::Hang)
            return;  // never answered; the connection stays open
        if (rule.kind == FaultRule::Kind::Latency)
            latency = qMax(latency, rule.value);
        else if (!forced)
            forced = &rule;
    }
    // The faulty reply is made now and copied into the closure below, so that a delayed answer
    // holds no pointer into the rule list.
    HttpResponse fault;
    if (forced && forced->kind == FaultRule::Kind::Status) {
        fault = errorAnswer(forced->value, forced->value, QStringLiteral("服务暂时不可用 (%1)").arg(forced->value));
    } else if (forced && forced->kind == FaultRule::Kind::Malformed) {
        // Cut off in the middle: neither JSON nor an envelope.
        fault = HttpResponse::json(200, QByteArrayLiteral("{\"code\":0,\"msg\":\"success\",\"data\":{\"items\":[{\"id\":"));
    }
    const bool hasFault = forced != nullptr;
    // Captures request and responder by value, because with a latency this runs after handle() has
    // returned and the caller's request may be gone. The service itself is captured as a plain
    // pointer and has to outlive the delay.
    auto go = [this, request, respond, fault, hasFault]() {
        if (hasFault)
            respond(fault);
        else
            route(request, respond);
    };
    // Without a latency the answer is produced inside this call, not from the event loop.
    if (latency > 0)
        QTimer::singleShot(latency, go);
    else
        go();
}

// API paths branch off before the method check: they accept POST and report errors as JSON
// envelopes, while the rest takes GET and HEAD and reports errors as plain text.
void ContentService::route(const HttpRequest &request, HttpResponder respond)
{
    const QString path = stripSlashes(request.path);
    if (path.startsWith(QLatin1String("api/"))) {
        routeApi(request, path, respond);
        return;
    }
    if (request.method != "GET" && request.method != "HEAD") {
        respond(HttpResponse::text(405, "method not allowed\n"));
        return;
    }
    // The numbers given to mid() are the lengths of the prefixes tested: 6 for "media/", 12 for
    // "proxy/media/", 7 for "images/" and 10 for "downloads/". Change them together. The proxy
    // path ends in the same serveMedia(), so both addresses give the same clip.
    if (path.startsWith(QLatin1String("media/"))) {
        serveMedia(request, path.mid(6), std::move(respond));
    } else if (path.startsWith(QLatin1String("proxy/media/"))) {
        serveMedia(request, path.mid(12), std::move(respond));
    } else if (path.startsWith(QLatin1String("images/"))) {
        respond(serveImage(path.mid(7)));
    } else if (path.startsWith(QLatin1String("downloads/"))) {
        const QString file = path.mid(10);
        // The same fallback to "mac" stands in appVersion(). The two have to agree, or the address
        // announced there would get a 404 here.
        const QStringList offered = m_options.versionPlatforms.isEmpty() ? QStringList{QStringLiteral("mac")}
                                                                         : m_options.versionPlatforms;
        // The requested name is compared with the names made from the offered platforms, so
        // nothing is looked up on disk and any other name gets a 404.
        const bool known = std::any_of(offered.cbegin(), offered.cend(),
                                       [&](const QString &p) { return downloadFile(p) == file; });
        if (known) {
            HttpResponse r;
            r.status = 200;
            r.body = downloadBody(file);
            r.setHeader("Content-Type", "application/octet-stream");
            respond(r);
        } else {
            respond(HttpResponse::text(404, "not found\n"));
        }
    } else if (path.isEmpty()) {
        respond(HttpResponse::text(200, "quorlin content server\n"));
    } else {
        // "dead/..." among them: the play addresses of the site that only plays through its proxy.
        respond(HttpResponse::text(404, "not found\n"));
    }
}

// Splits the rest of the path into clip and file, then answers once the library reports the clip
// ready. "abc/seg003.ts" gives clip "abc" and file "seg003.ts". A name of another form, a clip the
// library does not know and a missing library all get a 404, while a known clip that does not
// become ready gets a 503.
void ContentService::serveMedia(const HttpRequest &request, const QString &rest, HttpResponder respond)
{
    static const QRegularExpression shape(QStringLiteral("^([a-z0-9]+)/(clip\\.mp4|index\\.m3u8|seg[0-9]{3}\\.ts)$"));
    const auto m = shape.match(rest);
    if (!m.hasMatch() || !m_media || !m_media->isKnown(m.captured(1))) {
        respond(HttpResponse::text(404, "not found\n"));
        return;
    }
    const QString clip = m.captured(1);
    const QString file = m.captured(2);
    // Both the timer and the library hold copies of the closure below, and either may fire first.
    // The copies share this flag, so the request is answered once and the later call does nothing.
    auto answered = std::make_shared<bool>(false);
    // Becomes null if the library is destroyed while the request waits; serve() then answers 503
    // instead of using the old pointer.
    QPointer<MediaLibrary> media(m_media);
    auto serve = [media, clip, file, respond, answered](bool ready) {
        if (*answered)
            return;
        *answered = true;
        if (!ready || !media) {
            respond(HttpResponse::text(503, "media is not available\n"));
            return;
        }
        HttpResponse r;
        r.filePath = media->clipFolder(clip) + QLatin1Char('/') + file;
        r.setHeader("Cache-Control", "no-cache");
        respond(r);
    };
    // The limit is 120000 ms, two minutes. m_media is the timer's context object, so the timer is
    // dropped if the library goes away.
    if (!m_media->isReady(clip)) {
        // A first start may still be making this clip; wait for it, but not forever.
        QTimer::singleShot(120000, m_media, [serve] { serve(false); });
    }
    Q_UNUSED(request);
    m_media->whenReady(clip, serve);
}

// The key in the address decides what is drawn. Plain digits are a catalogue title id; "s" and
// digits are the vod id of a site item that belongs to no catalogue title; for an avatar the
// number merely varies the seed. Titles and items that cannot be found get a 404, but an avatar
// exists for any number.
HttpResponse ContentService::serveImage(const QString &rest)
{
    static const QRegularExpression shape(QStringLiteral("^(poster|backdrop|avatar)/(s?[0-9]+)\\.(jpg|png)$"));
    const auto m = shape.match(rest);
    if (!m.hasMatch())
        return HttpResponse::text(404, "not found\n");
    const QString kind = m.captured(1);
    const QString key = m.captured(2);
    const bool png = m.captured(3) == QLatin1String("png");
    QString title;
    QString caption;
    int seed = 0;
    if (kind == QLatin1String("avatar")) {
        title = QStringLiteral("澜");
        seed = key.toInt();
    } else if (key.startsWith(QLatin1Char('s'))) {
        // "s1203" gives vod id 1203. The address does not say which site it belongs to, so the
        // items of all sites are searched. Items linked to a title are passed over, since
        // dramaItem() gives them the title's own poster. If several items share the id, the last
        // one is drawn.
        const qint64 vodId = key.mid(1).toLongLong();
        const SiteItem *found = nullptr;
        for (const SiteItem &i : m_catalogue.items)
            if (i.vodId == vodId && i.titleId == 0)
                found = &i;
        if (!found)
            return HttpResponse::text(404, "not found\n");
        title = found->name;
        caption = found->type + QStringLiteral(" · ") + found->year;
        seed = int(vodId);
    } else {
        const CatalogueTitle *t = m_catalogue.title(key.toLongLong());
        if (!t)
            return HttpResponse::text(404, "not found\n");
        title = t->title;
        // The title refers to its channel by path; the caption shows the channel's readable title,
        // or nothing in its place if no channel has that path.
        QString channelTitle;
        for (const ChannelInfo &c : m_catalogue.channels)
            if (c.path == t->channel)
                channelTitle = c.title;
        caption = channelTitle + QStringLiteral(" · ") + t->year;
        seed = int(t->id);
    }
    const Artwork::Kind k = kind == QLatin1String("poster")     ? Artwork::Kind::Poster
                            : kind == QLatin1String("backdrop") ? Artwork::Kind::Backdrop
                                                                : Artwork::Kind::Avatar;
    HttpResponse r;
    r.body = m_artwork.image(k, kind + QLatin1Char('/') + key, seed, title, caption, png);
    r.setHeader("Content-Type", png ? "image/png" : "image/jpeg");
    r.setHeader("Cache-Control", "max-age=3600");
    return r;
}

// ---- answers -------------------------------------------------------------------------------

QString ContentService::posterUrl(qint64 titleId) const
{
    // Odd titles have PNG posters, even ones JPEG, so clients meet both.
    return m_base + QStringLiteral("/images/poster/%1.%2").arg(titleId).arg(titleId % 2 ? QStringLiteral("png") : QStringLiteral("jpg"));
}

QString ContentService::backdropUrl(qint64 titleId) const
{
    return m_base + QStringLiteral("/images/backdrop/%1.jpg").arg(titleId);
}

// The one card form shared by the home page, lists, search, details and related films, so a change
// to a key here reaches all of these answers.
QJsonObject ContentService::filmCard(const CatalogueTitle &t) const
{
    return {{QStringLiteral("id"), t.id},
            {QStringLiteral("douban_id"), t.doubanId},
            {QStringLiteral("title"), t.title},
            {QStringLiteral("rate"), t.rate},
            {QStringLiteral("year"), t.year},
            {QStringLiteral("region"), t.region},
            {QStringLiteral("duration"), t.duration},
            {QStringLiteral("episode_info"), t.episodeInfo},
            {QStringLiteral("media_type"), t.mediaType},
            {QStringLiteral("genres"), toArray(t.genres)},
            {QStringLiteral("directors"), toArray(t.directors)},
            {QStringLiteral("actors"), toArray(t.actors)},
            {QStringLiteral("poster"), posterUrl(t.id)},
            {QStringLiteral("backdrop"), backdropUrl(t.id)},
            {QStringLiteral("synopsis"), t.synopsis}};
}

// The site's view of an item. An item linked to a catalogue title borrows that title's pictures;
// an unlinked one gets addresses of its own. vodDetail() copies fields out of this object by key,
// so a key renamed here would silently drop out of the detail answer.
QJsonObject ContentService::dramaItem(const SiteItem &i) const
{
    QString pic;
    QString picSlide;
    if (i.titleId > 0) {
        pic = posterUrl(i.titleId);
        // Only one site sends a second picture; the others leave the card to fall back.
        if (i.siteKey == QLatin1String("qingning"))
            picSlide = backdropUrl(i.titleId);
    } else {
        // The "s" in front of the vod id tells serveImage() to look among the site items instead
        // of the catalogue titles.
        pic = m_base + QStringLiteral("/images/poster/s%1.jpg").arg(i.vodId);
        picSlide = m_base + QStringLiteral("/images/backdrop/s%1.jpg").arg(i.vodId);
    }
    return {{QStringLiteral("id"), i.vodId},
            {QStringLiteral("name"), i.name},
            {QStringLiteral("subName"), i.subName},
            {QStringLiteral("pic"), pic},
            {QStringLiteral("picSlide"), picSlide},
            {QStringLiteral("doubanId"), i.doubanId},
            {QStringLiteral("remarks"), i.remarks},
            {QStringLiteral("type"), i.type},
            {QStringLiteral("time"), i.year + QStringLiteral("-06-01 20:00:00")},
            {QStringLiteral("actor"), i.actor},
            {QStringLiteral("director"), i.director},
            {QStringLiteral("area"), i.area},
            {QStringLiteral("year"), i.year},
            {QStringLiteral("score"), i.score},
            {QStringLiteral("total"), i.episodes},
            {QStringLiteral("blurb"), i.blurb},
            {QStringLiteral("tags"), toArray(i.tags)},
            {QStringLiteral("vod_class"), i.vodClass}};
}

QJsonObject ContentService::siteInfo(const CatalogueSite &s) const
{
    return {{QStringLiteral("key"), s.key},
            {QStringLiteral("name"), s.name},
            {QStringLiteral("priority"), s.priority},
            {QStringLiteral("sort_order"), s.sortOrder},
            {QStringLiteral("type"), s.type}};
}

// Numbers start at 1. The site's delivery decides the form of the address, and the clip comes from
// the episode number or, for a single film, from the last three digits of its vod id: episode 3 of
// a series uses number 3, a film with vod id 7016 uses 16. vodParse() repeats this choice and has
// to stay in step.
QString ContentService::episodeUrl(const SiteItem &i, int number) const
{
    const CatalogueSite *site = m_catalogue.site(i.siteKey);
    // A film plays the clip of its own id, so two films are told apart too.
    const QString clip = MediaLibrary::clipForEpisode(i.episodes > 1 ? number : int(i.vodId % 1000));
    // An item whose site is not in the catalogue is treated as HLS, as is any delivery value not
    // tested below.
    const QString delivery = site ? site->delivery : QStringLiteral("hls");
    if (delivery == QLatin1String("mp4"))
        return m_base + QStringLiteral("/media/%1/clip.mp4").arg(clip);
    // route() answers this address with a 404, so it cannot be played directly. It carries the
    // site key, vod id and number because vodParse() reads them back to find the clip. Its pattern
    // takes lower-case letters and digits for the key, so the keys of such sites must keep to
    // these.
    if (delivery == QLatin1String("proxy-only"))
        return m_base + QStringLiteral("/dead/%1/%2/%3.m3u8").arg(i.siteKey).arg(i.vodId).arg(number);
    return m_base + QStringLiteral("/media/%1/index.m3u8").arg(clip);
}

// An item with one episode is listed as a film under a fixed name, without a number. An item with
// no episodes gives an empty array.
QJsonArray ContentService::episodes(const SiteItem &i) const
{
    QJsonArray out;
    for (int n = 1; n <= i.episodes; ++n) {
        const QString name = i.episodes > 1 ? QStringLiteral("第%1集").arg(n) : QStringLiteral("正片");
        out.append(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("url"), episodeUrl(i, n)}});
    }
    return out;
}

// Collects the site items for a title, ordered by site and then by item. An item linked by id
// counts as the stronger match. The name is compared only for items with no link, so an item
// linked to another title of the same name is not offered.
QJsonArray ContentService::matchesFor(const CatalogueTitle &t) const
{
    QJsonArray out;
    for (const CatalogueSite &s : m_catalogue.sites) {
        for (const SiteItem *i : m_catalogue.itemsOf(s.key)) {
            const bool byId = i->titleId == t.id;
            const bool byTitle = i->titleId == 0 && i->name.compare(t.title, Qt::CaseInsensitive) == 0;
            if (!byId && !byTitle)
                continue;
            out.append(QJsonObject{{QStringLiteral("source_key"), s.key},
                                   {QStringLiteral("source_name"), s.name},
                                   {QStringLiteral("vod_id"), i->vodId},
                                   {QStringLiteral("vod_name"), i->name},
                                   {QStringLiteral("match_confidence"), byId ? QStringLiteral("0.98") : QStringLiteral("0.80")}});
        }
    }
    return out;
}

QJsonObject ContentService::channelJson(const ChannelInfo &c) const
{
    return {{QStringLiteral("id"), c.id},
            {QStringLiteral("title"), c.title},
            {QStringLiteral("path"), c.path},
            {QStringLiteral("sub_categories"), c.subCategories}};
}

// Returns an empty string for a missing header or another scheme, which callers treat as "no
// token". The header is trimmed first, so "Bearer " with nothing after it no longer matches the
// prefix and also gives an empty string. 7 is the length of the prefix.
QString ContentService::bearer(const HttpRequest &request) const
{
    const QString h = QString::fromUtf8(request.header("Authorization")).trimmed();
    if (!h.startsWith(QLatin1String("Bearer "), Qt::CaseInsensitive))
        return QString();
    return h.mid(7).trimmed();
}

// Hero and shelf lists hold title ids; ids unknown to the catalogue are skipped without an error.
// A shelf that loses all its items this way is still sent, with an empty list.
HttpResponse ContentService::home(const HttpRequest &r) const
{
    QJsonArray channels;
    for (const ChannelInfo &c : m_catalogue.channels)
        channels.append(channelJson(c));
    QJsonArray hero;
    for (qint64 id : m_catalogue.hero)
        if (const CatalogueTitle *t = m_catalogue.title(id))
            hero.append(filmCard(*t));
    QJsonArray shelves;
    for (const ShelfInfo &s : m_catalogue.shelves) {
        QJsonArray items;
        for (qint64 id : s.items)
            if (const CatalogueTitle *t = m_catalogue.title(id))
                items.append(filmCard(*t));
        shelves.append(QJsonObject{{QStringLiteral("id"), s.id},
                                   {QStringLiteral("title"), s.title},
                                   {QStringLiteral("layout"), s.layout},
                                   {QStringLiteral("channel"), s.channel},
                                   {QStringLiteral("items"), items}});
    }
    // The member's own history; without a member the client shows its local one.
    QJsonArray continueWatching;
    // history() takes no token: there is one member store, and the token just decides whether it
    // is shown. anonymousHistory shows it without a login too.
    if (m_members.isValid(bearer(r)) || m_options.anonymousHistory)
        continueWatching = m_members.history();
    return okAnswer(QJsonObject{{QStringLiteral("site_name"), m_catalogue.siteName},
                                {QStringLiteral("channels"), channels},
                                {QStringLiteral("hero"), hero},
                                {QStringLiteral("continue_watching"), continueWatching},
                                {QStringLiteral("shelves"), shelves}});
}

// The genre filter is not stored but gathered from the channels' sub-categories. A genre found in
// several channels appears once, at the place where it was first seen. The other filters are
// passed on as the catalogue has them.
HttpResponse ContentService::channels() const
{
    QJsonArray channels;
    QStringList genres;
    for (const ChannelInfo &c : m_catalogue.channels) {
        channels.append(channelJson(c));
        for (const QJsonValue &s : c.subCategories) {
            const QString g = s.toObject().value(QLatin1String("title")).toString();
            if (!genres.contains(g))
                genres << g;
        }
    }
    QJsonObject filters{{QStringLiteral("genres"), toArray(genres)},
                        {QStringLiteral("years"), m_catalogue.filters.value(QLatin1String("years"))},
                        {QStringLiteral("regions"), m_catalogue.filters.value(QLatin1String("regions"))},
                        {QStringLiteral("sorts"), m_catalogue.filters.value(QLatin1String("sorts"))}};
    return okAnswer(QJsonObject{{QStringLiteral("channels"), channels}, {QStringLiteral("filters"), filters}});
}

namespace {

// Pages count from 1, and limit must be at least 1 because it is a divisor; the callers clamp
// both. 45 entries at 20 a page give (45 + 19) / 20 = 3 pages, the third starting at index 40 with
// 5 entries. A page past the end has no items but keeps the true totals, and an empty list still
// counts as one page.
QJsonObject pageOf(const QList<QJsonObject> &all, int page, int limit)
{
    const int totalPages = qMax(1, int((all.size() + limit - 1) / limit));
    QJsonArray items;
    const qsizetype first = qsizetype(page - 1) * limit;
    for (qsizetype i = first; i < all.size() && i < first + limit; ++i)
        items.append(all[i]);
    return {{QStringLiteral("items"), items},
            {QStringLiteral("total"), qint64(all.size())},
            {QStringLiteral("page"), page},
            {QStringLiteral("page_size"), limit},
            {QStringLiteral("total_pages"), totalPages}};
}

// A missing, blank, non-numeric or too large value gives 0, which clampInt() then replaces with
// its fallback. So "page=abc" is answered as page 1 rather than refused.
int queryInt(const QUrlQuery &q, const char *key)
{
    bool ok = false;
    const int v = q.queryItemValue(QLatin1String(key), QUrl::FullyDecoded).trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace

// The filters are combined: a title has to pass every one that is given, and an empty one is
// ignored. The comparisons are exact, including upper and lower case.
HttpResponse ContentService::films(const HttpRequest &r) const
{
    const QString channel = r.query.queryItemValue(QStringLiteral("channel"), QUrl::FullyDecoded);
    const QString genre = r.query.queryItemValue(QStringLiteral("genre"), QUrl::FullyDecoded);
    const QString region = r.query.queryItemValue(QStringLiteral("region"), QUrl::FullyDecoded);
    const QString year = r.query.queryItemValue(QStringLiteral("year"), QUrl::FullyDecoded);
    const QString sort = r.query.queryItemValue(QStringLiteral("sort"), QUrl::FullyDecoded);
    const int page = clampInt(queryInt(r.query, "page"), 1, 100000, 1);
    const int limit = clampInt(queryInt(r.query, "limit"), 1, 100, 20);

    QList<const CatalogueTitle *> found;
    for (const CatalogueTitle &t : m_catalogue.titles) {
        if (!channel.isEmpty() && t.channel != channel)
            continue;
        if (!genre.isEmpty() && !t.genres.contains(genre))
            continue;
        if (!region.isEmpty() && t.region != region)
            continue;
        if (!year.isEmpty() && t.year != year)
            continue;
        found.append(&t);
    }
    // Equal years, ratings or hot values fall back to the lower id, so the order is the same for
    // each request and a title does not move between pages. Any other sort value, including none,
    // sorts by hot. Text that is not a number counts as 0 and goes to the end.
    std::stable_sort(found.begin(), found.end(), [&sort](const CatalogueTitle *a, const CatalogueTitle *b) {
        if (sort == QLatin1String("latest"))
            return a->year.toInt() != b->year.toInt() ? a->year.toInt() > b->year.toInt() : a->id < b->id;
        if (sort == QLatin1String("rating"))
            return a->rate.toDouble() != b->rate.toDouble() ? a->rate.toDouble() > b->rate.toDouble() : a->id < b->id;
        return a->hot != b->hot ? a->hot > b->hot : a->id < b->id;
    });
    QList<QJsonObject> cards;
    for (const CatalogueTitle *t : found)
        cards.append(filmCard(*t));
    return okAnswer(pageOf(cards, page, limit));
}

// A blank query gives an empty page, not the whole catalogue. Hits stay in catalogue order without
// ranking. Names are joined with a space before the test, so a query can also match across the end
// of one name and the start of the next.
HttpResponse ContentService::search(const HttpRequest &r) const
{
    const QString q = r.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).trimmed();
    const int page = clampInt(queryInt(r.query, "page"), 1, 100000, 1);
    const int limit = clampInt(queryInt(r.query, "limit"), 1, 100, 20);
    QList<QJsonObject> cards;
    if (!q.isEmpty()) {
        for (const CatalogueTitle &t : m_catalogue.titles) {
            const bool hit = t.title.contains(q, Qt::CaseInsensitive) ||
                             t.actors.join(QLatin1Char(' ')).contains(q, Qt::CaseInsensitive) ||
                             t.directors.join(QLatin1Char(' ')).contains(q, Qt::CaseInsensitive);
            if (hit)
                cards.append(filmCard(t));
        }
    }
    return okAnswer(pageOf(cards, page, limit));
}

// Takes the result of the caller's lookup, and null means the title was not found. The related
// list holds up to 12 other titles of the same channel, hottest first; equal ones keep their
// catalogue order because the sort is stable.
HttpResponse ContentService::filmDetail(const HttpRequest &r, const CatalogueTitle *t) const
{
    if (!t)
        return errorAnswer(404, 404, QStringLiteral("影片不存在"));
    QList<const CatalogueTitle *> related;
    for (const CatalogueTitle &o : m_catalogue.titles)
        if (o.channel == t->channel && o.id != t->id)
            related.append(&o);
    std::stable_sort(related.begin(), related.end(),
                     [](const CatalogueTitle *a, const CatalogueTitle *b) { return a->hot > b->hot; });
    QJsonArray relatedJson;
    for (qsizetype i = 0; i < related.size() && i < 12; ++i)
        relatedJson.append(filmCard(*related[i]));
    // Without a valid token the answer is still given, with is_favorited false and watch_history
    // null. The null is put in first so that the key is present even when there is no entry to
    // replace it.
    const bool member = m_members.isValid(bearer(r));
    QJsonObject data{{QStringLiteral("film"), filmCard(*t)},
                     {QStringLiteral("vod_matches"), matchesFor(*t)},
                     {QStringLiteral("related"), relatedJson},
                     {QStringLiteral("is_favorited"), member && m_members.isFavorite(t->id, t->doubanId, t->title)},
                     {QStringLiteral("watch_history"), QJsonValue::Null}};
    if (member) {
        const QJsonObject entry = m_members.historyEntryFor(t->id, t->title);
        if (!entry.isEmpty())
            data.insert(QStringLiteral("watch_history"), entry);
    }
    return okAnswer(data);
}

// Searches one site's items by name, actor or director. An unknown site is reported before a
// missing keyword. Unlike films() and search(), the default limit is 24.
HttpResponse ContentService::vodSearch(const QJsonObject &body) const
{
    const QString key = MemberStore::textOf(body.value(QLatin1String("source_key")));
    const CatalogueSite *site = m_catalogue.site(key);
    if (!site)
        return errorAnswer(404, 404, QStringLiteral("资源站不存在"));
    const QString keyword = MemberStore::textOf(body.value(QLatin1String("keyword"))).trimmed();
    if (keyword.isEmpty())
        return errorAnswer(400, 400, QStringLiteral("请输入搜索关键词"));
    const int page = clampInt(MemberStore::intOf(body.value(QLatin1String("page"))), 1, 100000, 1);
    const int limit = clampInt(MemberStore::intOf(body.value(QLatin1String("limit"))), 1, 100, 24);
    QList<const SiteItem *> hits;
    for (const SiteItem *i : m_catalogue.itemsOf(site->key))
        if (i->name.contains(keyword, Qt::CaseInsensitive) || i->actor.contains(keyword, Qt::CaseInsensitive) ||
            i->director.contains(keyword, Qt::CaseInsensitive))
            hits.append(i);
    QJsonArray list;
    // The same page arithmetic as pageOf(), under the key names of this answer. 50 hits at 24 a
    // page give (50 + 23) / 24 = 3 pages, the last with 2 entries.
    const qsizetype first = qsizetype(page - 1) * limit;
    for (qsizetype n = first; n < hits.size() && n < first + limit; ++n)
        list.append(dramaItem(*hits[n]));
    return okAnswer(QJsonObject{{QStringLiteral("list"), list},
                                {QStringLiteral("page"), page},
                                {QStringLiteral("pagecount"), qMax(1, int((hits.size() + limit - 1) / limit))},
                                {QStringLiteral("limit"), limit},
                                {QStringLiteral("total"), int(hits.size())}});
}

// Looks for the catalogue title first by content id, then for the first title that agrees in
// Douban id or name. An unknown content id is no error, it just leads to the second step. Nothing
// found gives an empty match list with a normal answer.
HttpResponse ContentService::vodMatch(const QJsonObject &body) const
{
    const qint64 contentId = MemberStore::intOf(body.value(QLatin1String("content_id")));
    const QString doubanId = MemberStore::textOf(body.value(QLatin1String("douban_id")));
    const QString title = MemberStore::textOf(body.value(QLatin1String("title")));
    const CatalogueTitle *found = contentId > 0 ? m_catalogue.title(contentId) : nullptr;
    for (const CatalogueTitle &t : m_catalogue.titles) {
        if (found)
            break;
        if ((!doubanId.isEmpty() && t.doubanId == doubanId) ||
            (!title.trimmed().isEmpty() && t.title.compare(title.trimmed(), Qt::CaseInsensitive) == 0))
            found = &t;
    }
    QJsonArray matches;
    // The search by name among the site items is for titles missing from the catalogue. A known
    // title without site items returns an empty list and does not reach it.
    if (found) {
        matches = matchesFor(*found);
    } else if (!title.trimmed().isEmpty()) {
        // A title the catalogue does not know may still be on a site under its own name.
        for (const SiteItem &i : m_catalogue.items) {
            if (i.name.compare(title.trimmed(), Qt::CaseInsensitive) != 0)
                continue;
            // An item may name a site that is not in the catalogue; its match is still sent, with
            // an empty source name.
            const CatalogueSite *s = m_catalogue.site(i.siteKey);
            matches.append(QJsonObject{{QStringLiteral("source_key"), i.siteKey},
                                       {QStringLiteral("source_name"), s ? s->name : QString()},
                                       {QStringLiteral("vod_id"), i.vodId},
                                       {QStringLiteral("vod_name"), i.name},
                                       {QStringLiteral("match_confidence"), QStringLiteral("0.80")}});
        }
    }
    return okAnswer(QJsonObject{{QStringLiteral("cached"), false}, {QStringLiteral("matches"), matches}});
}

// Finds the item by vod id, and if that fails by its full name on the same site, ignoring case. If
// several items share the name, the last one is used.
HttpResponse ContentService::vodDetail(const QJsonObject &body) const
{
    const QString key = MemberStore::textOf(body.value(QLatin1String("source_key")));
    if (!m_catalogue.site(key))
        return errorAnswer(404, 404, QStringLiteral("资源站不存在"));
    const qint64 vodId = MemberStore::intOf(body.value(QLatin1String("vod_id")));
    const QString vodName = MemberStore::textOf(body.value(QLatin1String("vod_name")));
    const SiteItem *item = m_catalogue.item(key, vodId);
    if (!item && !vodName.trimmed().isEmpty()) {
        for (const SiteItem *i : m_catalogue.itemsOf(key))
            if (i->name.compare(vodName.trimmed(), Qt::CaseInsensitive) == 0)
                item = i;
    }
    if (!item)
        return errorAnswer(404, 404, QStringLiteral("该资源不存在"));
    const QJsonObject d = dramaItem(*item);
    QJsonObject data;
    // Leaves out doubanId, time and total from the search form of the item; the episode list added
    // below takes the place of the bare count.
    for (const char *k : {"id", "name", "subName", "pic", "picSlide", "remarks", "type", "actor", "director", "area",
                          "year", "score", "blurb", "tags", "vod_class"})
        data.insert(QLatin1String(k), d.value(QLatin1String(k)));
    data.insert(QStringLiteral("episodes"), episodes(*item));
    return okAnswer(data);
}

// Turns an address made by episodeUrl() into the address to play and the one that goes through the
// proxy. Addresses of any other form get a 400.
HttpResponse ContentService::vodParse(const QJsonObject &body) const
{
    const QString url = MemberStore::textOf(body.value(QLatin1String("url"))).trimmed();
    // The patterns look at the path alone, so a query string does not prevent a match. It stays in
    // play_url but is not carried over to proxy_url.
    const QString path = QUrl(url).path();
    static const QRegularExpression mediaPath(QStringLiteral("^/media/([a-z0-9]+)/(clip\\.mp4|index\\.m3u8)$"));
    static const QRegularExpression deadPath(QStringLiteral("^/dead/([a-z0-9]+)/([0-9]+)/([0-9]+)\\.m3u8$"));
    // The slash is part of the test because a bare prefix would let a base ending in port 80 also
    // accept port 8080.
    const bool ours = url.startsWith(m_base + QLatin1Char('/'));
    if (const auto m = mediaPath.match(path); ours && m.hasMatch()) {
        // The proxy address is sent relative: the client resolves it against the server.
        return okAnswer(QJsonObject{{QStringLiteral("play_url"), url},
                                    {QStringLiteral("proxy_url"), QStringLiteral("/proxy") + path}});
    }
    if (const auto m = deadPath.match(path); ours && m.hasMatch()) {
        // The address holds the episode number, but a film's clip depends on its vod id, so the
        // item is looked up again: a film with vod id 3048 plays clip number 48, episode 3 of a
        // series number 3. If the item is not found, the number from the address is used.
        const SiteItem *item = m_catalogue.item(m.captured(1), m.captured(2).toLongLong());
        const int number = m.captured(3).toInt();
        const int clipNumber = item && item->episodes <= 1 ? int(item->vodId % 1000) : number;
        return okAnswer(QJsonObject{
            {QStringLiteral("play_url"), url},
            {QStringLiteral("proxy_url"),
             QStringLiteral("/proxy/media/%1/index.m3u8").arg(MediaLibrary::clipForEpisode(clipNumber))}});
    }
    return errorAnswer(400, 400, QStringLiteral("无法解析该播放地址"));
}

// The platform is lower-cased so that "Linux" in a query and "linux" in the offered list give the
// same file name. route() compares names made here with the requested one, and would miss the file
// otherwise.
QString ContentService::downloadFile(const QString &platform) const
{
    if (platform.compare(QLatin1String("mac"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Quorlin-%1.dmg").arg(m_options.versionName);
    return QStringLiteral("Quorlin-%1-%2.tar.gz").arg(m_options.versionName, platform.toLower());
}

// The offered package: a small file of its own name, so its size and checksum are known.
QByteArray ContentService::downloadBody(const QString &file)
{
    // Depends on nothing but the file name. appVersion() computes size and checksum from one call
    // and route() sends the result of another, so both calls must give the same bytes; anything
    // variable, such as a time, would break the checksum.
    return QByteArrayLiteral("quorlin package ") + file.toUtf8() + '\n';
}

// Without a platform the first offered one is described. The comparison ignores case, and the
// answer repeats the platform in the client's own spelling. The download addresses are relative to
// the server.
HttpResponse ContentService::appVersion(const HttpRequest &r) const
{
    QString platform = r.query.queryItemValue(QStringLiteral("platform"), QUrl::FullyDecoded).trimmed();
    const QStringList offered = m_options.versionPlatforms.isEmpty() ? QStringList{QStringLiteral("mac")}
                                                                     : m_options.versionPlatforms;
    if (platform.isEmpty())
        platform = offered.first();
    if (!offered.contains(platform, Qt::CaseInsensitive))
        return errorAnswer(404, 404, QStringLiteral("没有该平台的版本"));
    const QString file = downloadFile(platform);
    const QByteArray body = downloadBody(file);
    return okAnswer(QJsonObject{
        {QStringLiteral("platform"), platform},
        {QStringLiteral("enabled"), true},
        {QStringLiteral("version_code"), m_options.versionCode},
        {QStringLiteral("version_name"), m_options.versionName},
        {QStringLiteral("min_supported_code"), 1},
        {QStringLiteral("force_update"), false},
        {QStringLiteral("apk_file"), file},
        {QStringLiteral("apk_url"), QStringLiteral("/downloads/") + file},
        {QStringLiteral("download_url"), QStringLiteral("/downloads/") + file},
        {QStringLiteral("sha256"), QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex())},
        {QStringLiteral("file_size"), qint64(body.size())},
        {QStringLiteral("changelog"), QStringLiteral("播放器支持画中画；修复若干问题。")},
        {QStringLiteral("updated_at"), QStringLiteral("2026-12-01 10:00:00")}});
}

// ---- members ---------------------------------------------------------------------------

HttpResponse ContentService::member(const HttpRequest &r, const QString &path, const QJsonObject &body)
{
    // Login is handled ahead of the token check, since the client has no token yet. Everything
    // after it needs a valid one.
    const bool post = r.method == "POST";
    if (path == QLatin1String("api/tv/auth/login")) {
        if (!post)
            return errorAnswer(405, 405, QStringLiteral("请求方法不被允许"));
        const QString email = MemberStore::textOf(body.value(QLatin1String("email")));
        const QString password = MemberStore::textOf(body.value(QLatin1String("password")));
        // The email counts as missing if it is blank, but a password made of spaces is accepted as
        // input and left for login() to judge. Both are passed on untrimmed.
        if (email.trimmed().isEmpty() || password.isEmpty())
            return errorAnswer(400, 400, QStringLiteral("请输入邮箱和密码"));
        const QString token = m_members.login(email, password);
        if (token.isEmpty())
            return errorAnswer(401, 401, QStringLiteral("邮箱或密码错误"));
        return okAnswer(QJsonObject{{QStringLiteral("token"), token}, {QStringLiteral("member"), m_members.profile()}});
    }

    // This check comes before the method and path checks, so a request without a valid token gets
    // a 401 even for an address that does not exist. The message tells a missing token from one
    // that is no longer accepted.
    const QString token = bearer(r);
    if (!m_members.isValid(token))
        return errorAnswer(401, 401, token.isEmpty() ? QStringLiteral("请先登录") : QStringLiteral("登录已失效，请重新登录"));

    // Shared by both delete calls. A missing "ids", or one that is not an array, gives an empty
    // list.
    auto ids = [&body]() {
        QList<qint64> out;
        for (const QJsonValue &v : body.value(QLatin1String("ids")).toArray())
            out.append(MemberStore::intOf(v));
        return out;
    };
    // Lists which method each address wants, true for POST. GET on "api/tv/favorites/toggle" is
    // turned away here with a 405. An address missing from the table skips this check, so a new
    // one needs a row here as well as its branch below.
    struct Route { const char *path; bool post; };
    static const Route routes[] = {{"api/tv/auth/me", false},        {"api/tv/auth/logout", true},
                                   {"api/tv/favorites", false},      {"api/tv/favorites/toggle", true},
                                   {"api/tv/favorites/sync", true},  {"api/tv/favorites/delete", true},
                                   {"api/member/history", false},    {"api/member/history/sync", true},
                                   {"api/member/history/delete", true}};
    for (const Route &route : routes)
        if (path == QLatin1String(route.path) && route.post != post)
            return errorAnswer(405, 405, QStringLiteral("请求方法不被允许"));

    if (path == QLatin1String("api/tv/auth/me"))
        return okAnswer(m_members.profile());
    if (path == QLatin1String("api/tv/auth/logout")) {
        m_members.logout(token);
        return okAnswer(QJsonObject{});
    }
    if (path == QLatin1String("api/tv/favorites")) {
        const int page = clampInt(queryInt(r.query, "page"), 1, 100000, 1);
        const int limit = clampInt(queryInt(r.query, "limit"), 1, 100, 20);
        qint64 total = 0;
        const QJsonArray items = m_members.favorites(page, limit, &total);
        return okAnswer(QJsonObject{{QStringLiteral("items"), items}, {QStringLiteral("total"), total}});
    }
    if (path == QLatin1String("api/tv/favorites/toggle")) {
        QJsonObject item;
        const bool favorited = m_members.toggleFavorite(body, &item);
        // The item is sent when the toggle added a favourite; after a removal the key stays, with
        // null.
        return okAnswer(QJsonObject{{QStringLiteral("favorited"), favorited},
                                    {QStringLiteral("item"), favorited ? QJsonValue(item) : QJsonValue(QJsonValue::Null)}});
    }
    if (path == QLatin1String("api/tv/favorites/sync")) {
        m_members.syncFavorites(body.value(QLatin1String("items")).toArray());
        qint64 total = 0;
        // After a sync the client gets the merged state back in one answer, up to 1000 entries;
        // total is the store's own count and shows if there are more.
        const QJsonArray items = m_members.favorites(1, 1000, &total);
        return okAnswer(QJsonObject{{QStringLiteral("items"), items}, {QStringLiteral("total"), total}});
    }
    if (path == QLatin1String("api/tv/favorites/delete")) {
        const int n = m_members.deleteFavorites(ids());
        return okAnswer(QJsonObject{{QStringLiteral("deleted"), n}});
    }
    if (path == QLatin1String("api/member/history"))
        return okAnswer(QJsonObject{{QStringLiteral("items"), m_members.history()}});
    if (path == QLatin1String("api/member/history/sync")) {
        m_members.syncHistory(body.value(QLatin1String("items")).toArray());
        return okAnswer(QJsonObject{{QStringLiteral("items"), m_members.history()}});
    }
    if (path == QLatin1String("api/member/history/delete")) {
        // toBool() gives false unless the value is a real JSON true, so a missing "all", or the
        // number 1, leaves the deletion to the ids.
        const int n = m_members.deleteHistory(ids(), body.value(QLatin1String("all")).toBool());
        return okAnswer(QJsonObject{{QStringLiteral("deleted"), n}});
    }
    return errorAnswer(404, 404, QStringLiteral("接口不存在"));
}

void ContentService::seedMember()
{
    // The test account starts with a little history and two favourites, so that a login shows
    // a continue-watching row and a favourites grid at once.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The stored episode counts from 0, while labels and episodeUrl() count from 1: episode 4 is
    // labelled and addressed as 5. The vod id is found as the site's vodBase plus the title id.
    // The timestamp is in milliseconds, so minutes are multiplied by 60000.
    auto entry = [this, now](qint64 titleId, const QString &siteKey, int episode, double progress, qint64 agoMinutes) {
        const CatalogueTitle *t = m_catalogue.title(titleId);
        const CatalogueSite *s = m_catalogue.site(siteKey);
        const SiteItem *i = m_catalogue.item(siteKey, s->vodBase + titleId);
        return QJsonObject{{QStringLiteral("content_id"), titleId},
                           {QStringLiteral("vod_id"), QString::number(i->vodId)},
                           {QStringLiteral("source_key"), siteKey},
                           {QStringLiteral("episode"), episode},
                           {QStringLiteral("title"), t->title},
                           {QStringLiteral("cover"), posterUrl(titleId)},
                           {QStringLiteral("episode_label"), i->episodes > 1 ? QStringLiteral("第%1集").arg(episode + 1) : QStringLiteral("正片")},
                           {QStringLiteral("source_name"), s->name},
                           {QStringLiteral("url"), episodeUrl(*i, episode + 1)},
                           {QStringLiteral("progress"), progress},
                           {QStringLiteral("duration"), double(MediaLibrary::kClipSeconds)},
                           {QStringLiteral("timestamp"), now - agoMinutes * 60000}};
    };
    auto favorite = [this](qint64 titleId) {
        const CatalogueTitle *t = m_catalogue.title(titleId);
        return QJsonObject{{QStringLiteral("content_id"), t->id},
                           {QStringLiteral("douban_id"), t->doubanId},
                           {QStringLiteral("title"), t->title},
                           {QStringLiteral("cover"), posterUrl(t->id)},
                           {QStringLiteral("rate"), t->rate},
                           {QStringLiteral("year"), t->year},
                           {QStringLiteral("media_type"), t->mediaType}};
    };
    if (!m_catalogue.title(16) || !m_catalogue.title(2) || !m_catalogue.title(48) || !m_catalogue.site(QStringLiteral("yunfan")))
        return;  // another catalogue file: start without seeds
    m_members.seed({entry(16, QStringLiteral("xinghe"), 4, 9.5, 45), entry(2, QStringLiteral("qingning"), 0, 12.0, 60 * 20),
                    entry(48, QStringLiteral("yunfan"), 1, 6.0, 60 * 50)},
                   {favorite(31), favorite(5)});
}

// A site's own answer, late or failed when the command line says so for that site.
void ContentService::respondAsSite(const QJsonObject &body, const HttpResponder &respond,
                                   std::function<HttpResponse()> answer) const
{
    // These faults are chosen by the source_key in the body, whereas the rules in handle() go by
    // path. The two add up: 500 ms for the path and 300 ms for the site make 800 ms. A site
    // without an entry gets 0 for both values, which means neither.
    const QString key = MemberStore::textOf(body.value(QLatin1String("source_key")));
    const int latency = m_options.siteLatency.value(key, 0);
    const int failure = m_options.siteFailure.value(key, 0);
    // The answer is computed when this runs, after the delay, and not at all if a failure is set.
    // It can run after the caller has returned, so everything it uses is held by value.
    auto go = [respond, answer = std::move(answer), failure] {
        if (failure > 0)
            respond(errorAnswer(failure, failure, QStringLiteral("资源站暂时不可用 (%1)").arg(failure)));
        else
            respond(answer());
    };
    if (latency > 0)
        QTimer::singleShot(latency, go);
    else
        go();
}

// Expects a path already stripped of outer slashes. HEAD is refused here, although route() accepts
// it for the other paths.
void ContentService::routeApi(const HttpRequest &request, const QString &path, const HttpResponder &respond)
{
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";
    if (!get && !post) {
        respond(errorAnswer(405, 405, QStringLiteral("请求方法不被允许")));
        return;
    }
    QJsonObject body;
    // Every POST has to carry a JSON object, even where the body is not used, as with logout; an
    // empty body gets a 400. This is checked before the address, so a bad body sent to an unknown
    // address also gets a 400. For GET the body stays an empty object.
    if (post) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
        if (!doc.isObject()) {
            respond(errorAnswer(400, 400, QStringLiteral("请求体不是 JSON 对象")));
            return;
        }
        body = doc.object();
    }
    // Sends the 405 itself when the method is wrong, so a branch that gets false must not respond
    // again.
    auto only = [&](bool wanted) {
        if (!wanted)
            respond(errorAnswer(405, 405, QStringLiteral("请求方法不被允许")));
        return wanted;
    };

    if (path == QLatin1String("api/tv/home")) {
        if (only(get))
            respond(home(request));
    } else if (path == QLatin1String("api/tv/channels")) {
        if (only(get))
            respond(channels());
    } else if (path == QLatin1String("api/tv/films")) {
        if (only(get))
            respond(films(request));
    } else if (path == QLatin1String("api/tv/search")) {
        if (only(get))
            respond(search(request));
    } else if (path == QLatin1String("api/tv/film")) {
        if (only(get)) {
            const QString doubanId = request.query.queryItemValue(QStringLiteral("douban_id"), QUrl::FullyDecoded);
            const QString title = request.query.queryItemValue(QStringLiteral("title"), QUrl::FullyDecoded);
            const CatalogueTitle *found = nullptr;
            // A Douban id decides over a title. The first title with the same name is remembered,
            // but the loop goes on, because a later entry may still match the id and then replaces
            // it and ends the search.
            for (const CatalogueTitle &t : m_catalogue.titles) {
                if (!doubanId.isEmpty() && t.doubanId == doubanId) {
                    found = &t;
                    break;
                }
                if (!found && !title.trimmed().isEmpty() && t.title.compare(title.trimmed(), Qt::CaseInsensitive) == 0)
                    found = &t;
            }
            respond(filmDetail(request, found));
        }
    } else if (path.startsWith(QLatin1String("api/tv/film/"))) {
        if (only(get)) {
            bool ok = false;
            // 12 is the length of "api/tv/film/". A rest that is not a number is treated like an
            // unknown id and ends in the 404 of filmDetail().
            const qint64 id = path.mid(12).toLongLong(&ok);
            respond(filmDetail(request, ok ? m_catalogue.title(id) : nullptr));
        }
    } else if (path == QLatin1String("api/tv/vod/sources")) {
        if (only(get)) {
            QJsonArray sources;
            for (const CatalogueSite &s : m_catalogue.sites)
                sources.append(siteInfo(s));
            // The first site in the catalogue is the preselected one, so the list must hold at
            // least one: first() may not be called on an empty list.
            respond(okAnswer(QJsonObject{{QStringLiteral("sources"), sources},
                                         {QStringLiteral("selected_key"), m_catalogue.sites.first().key}}));
        }
    } else if (path == QLatin1String("api/tv/vod/search")) {
        if (only(post)) {
            // Affects the search of such a site alone; details from the same site are still
            // answered. A hang rule in handle() works by path and would stop the address for all
            // sites.
            if (m_options.hangingSites.contains(MemberStore::textOf(body.value(QLatin1String("source_key")))))
                return;  // this site's search never answers
            // The body is copied into the closure because respondAsSite() may run it from a timer,
            // when this function's local variable no longer exists.
            respondAsSite(body, respond, [this, body] { return vodSearch(body); });
        }
    } else if (path == QLatin1String("api/tv/vod/match")) {
        if (only(post))
            respond(vodMatch(body));
    } else if (path == QLatin1String("api/tv/vod/detail")) {
        if (only(post))
            respondAsSite(body, respond, [this, body] { return vodDetail(body); });
    } else if (path == QLatin1String("api/tv/vod/parse")) {
        if (only(post))
            respond(vodParse(body));
    } else if (path == QLatin1String("api/tv/app/version")) {
        if (only(get))
            respond(appVersion(request));
    } else if (path.startsWith(QLatin1String("api/tv/auth/")) || path == QLatin1String("api/tv/favorites") ||
               path.startsWith(QLatin1String("api/tv/favorites/")) || path == QLatin1String("api/member/history") ||
               path.startsWith(QLatin1String("api/member/history/"))) {
        // Passed on without only(): member() checks the methods itself, and for all but the login
        // it does so after the token.
        respond(member(request, path, body));
    } else {
        respond(errorAnswer(404, 404, QStringLiteral("接口不存在")));
    }
}
