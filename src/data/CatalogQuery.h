#pragma once
// Typed parameters of the catalogue and resource-site calls.

#include "SiteRecords.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The filters of a channel's film list. An empty text leaves its filter out of the request.
struct FilmQuery
{
    QString channel; // the channel's path
    QString genre;
    QString region;
    QString year;
    QString sort;

    friend bool operator==(const FilmQuery &, const FilmQuery &) = default;
};

// One item on a resource site as its detail is asked for ("source_key", "vod_id", "vod_name"):
// the site's key, the item's id as the text sent, and the item's name. An item the server or a
// site listed sends its numeric id in decimal; a watch-history entry sends its id text as stored,
// so "0012" and "12" name different items.
struct VodItemRef
{
    QString sourceKey;
    QString vodId;
    QString vodName;

    // A match's item: its site, its id in decimal and its name, unchanged.
    static VodItemRef of(const VodMatchResult &match)
    {
        return {match.sourceKey, QString::number(match.vodId), match.vodName};
    }
    // An item from a site's search: that site, the item's id in decimal and its name, unchanged.
    static VodItemRef of(const QString &sourceKey, const VodDramaItem &item)
    {
        return {sourceKey, QString::number(item.id), item.name};
    }

    // "<sourceKey>:<vodId>": the item's identity, whatever its name.
    QString key() const { return sourceKey + QLatin1Char(':') + vodId; }

    friend bool operator==(const VodItemRef &, const VodItemRef &) = default;
};

// Whether a match asks the server for its cached answer or for a fresh search.
namespace MatchMode {
Q_NAMESPACE
QML_ELEMENT
enum Mode {
    Cached,  // the server may answer from its cache ("force" false)
    Refresh, // the server searches again ("force" true)
};
Q_ENUM_NS(Mode)
} // namespace MatchMode
