#pragma once

#include "ScreenModel.h"

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The search screen's model with a fresh view state: empty query, the site's own library as
// the selected tab, no recent searches or results yet. Building it does no input or output;
// the recent searches are read from the settings store once the screen is shown.
class SearchView : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query NOTIFY viewStateChanged)
    Q_PROPERTY(int selectedTab READ selectedTab NOTIFY viewStateChanged)
    Q_PROPERTY(QStringList recentSearches READ recentSearches NOTIFY viewStateChanged)
    Q_PROPERTY(int resultCount READ resultCount NOTIFY viewStateChanged)
    Q_PROPERTY(QStringList argumentLines READ argumentLines CONSTANT)
public:
    // The tabs of the screen: the site's own library and all resource sites.
    enum Tab { SiteTab = 0, ResourceSitesTab = 1 };
    Q_ENUM(Tab)

    using ScreenModel::ScreenModel;

    QString query() const { return m_query; }
    int selectedTab() const { return m_selectedTab; }
    QStringList recentSearches() const { return m_recentSearches; }
    int resultCount() const { return m_resultCount; }
    QStringList argumentLines() const { return {QStringLiteral("打开方式：无参数")}; }

signals:
    void viewStateChanged();

private:
    QString m_query;
    int m_selectedTab = SiteTab;
    QStringList m_recentSearches;
    int m_resultCount = 0;
};
