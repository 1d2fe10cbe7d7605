#pragma once

// The server's catalogue, read from the catalogue file: channels with their sub-categories,
// the filter presets, about sixty titles, the home feed's hero and shelves, and the resource
// sites with the items they carry (one item per title a site holds, plus a few items found
// only on one site).

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

struct CatalogueTitle
{
    qint64 id = 0;
    QString doubanId;
    QString title;
    QString rate;
    QString year;
    QString region;
    QString channel;
    QString mediaType;
    QStringList genres;
    QStringList directors;
    QStringList actors;
    QString duration;
    QString episodeInfo;
    QString synopsis;
    int episodes = 1;
    int hot = 0;
    QStringList sites;
};

struct CatalogueSite
{
    QString key;
    QString name;
    int priority = 0;
    int sortOrder = 0;
    QString type;
    // How its episodes are delivered: "hls", "mp4", or "proxy-only" (the play address of
    // every episode is dead and only the proxy address plays).
    QString delivery;
    qint64 vodBase = 0;
};

struct SiteItem
{
    QString siteKey;
    qint64 vodId = 0;
    qint64 titleId = 0;  // 0 for items found only on this site
    QString name;
    QString subName;
    QString year;
    QString area;
    QString type;
    QString vodClass;
    QString remarks;
    QString score;
    QString actor;
    QString director;
    QString blurb;
    QString doubanId;
    QStringList tags;
    int episodes = 1;
};

struct ChannelInfo
{
    qint64 id = 0;
    QString title;
    QString path;
    QJsonArray subCategories;  // already in the answer's form
};

struct ShelfInfo
{
    QString id;
    QString title;
    QString layout;
    QString channel;
    QList<qint64> items;
};

// Additions to the loaded catalogue that tests ask for on the command line.
struct CatalogueExtras
{
    int extraSites = 0;               // sites "extra01".. after the catalogue's own, carrying every title
    QHash<QString, int> channelSizes; // channel path -> titles it holds (made-up ones after the real ones)
    bool sourcelessTitle = false;     // one title on a shelf and in its channel that no site carries
    bool sequels = false;             // every catalogue item gets a "<title> 续篇" item beside it on its site
};

class Catalogue
{
public:
    bool load(const QString &path, QString *error);
    // Applies extras after load(); false with an error for an unknown channel path.
    bool extend(const CatalogueExtras &extras, QString *error);

    static constexpr qint64 kSourcelessId = 9000;
    static constexpr qint64 kFirstMadeUpId = 10001;

    QString siteName;
    QList<ChannelInfo> channels;
    QJsonObject filters;  // already in the answer's form
    QList<qint64> hero;
    QList<ShelfInfo> shelves;
    QList<CatalogueTitle> titles;
    QList<CatalogueSite> sites;
    QList<SiteItem> items;

    const CatalogueTitle *title(qint64 id) const;
    const CatalogueSite *site(const QString &key) const;
    const SiteItem *item(const QString &siteKey, qint64 vodId) const;
    QList<const SiteItem *> itemsOf(const QString &siteKey) const;

private:
    void addTitle(const CatalogueTitle &t);
    QHash<qint64, qsizetype> m_titleIndex;
};
