#pragma once
// Typed parameters of the catalogue and resource-site calls.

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
