#pragma once
// The two ways the search screen searches. QML: MacSearchTab.Site, MacSearchTab.AllResources.

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace MacSearchTab {
Q_NAMESPACE
QML_ELEMENT
enum Tab {
    Site,         // the site's own catalogue: one request, a poster grid
    AllResources, // every resource site at once: one request per site, one row per site
};
Q_ENUM_NS(Tab)
} // namespace MacSearchTab
