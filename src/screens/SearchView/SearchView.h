#pragma once

#include "ApiModels.h"
#include "CancelScope.h"
#include "MacSearchTab.h"
#include "MacVodSourceGroup.h"
#include "QuorlinError.h"
#include "RecordListModel.h"
#include "ScreenModel.h"
#include "SearchFormat.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

class LocalStore;

// The search screen's model. It searches the site's own catalogue (one request, the first 36
// titles) or every resource site at once (the site list, then one request per site, all
// started together, each answer applied the moment it arrives), and keeps the recent searches
// in the client's settings store.
//
// Fresh state: empty query, the site tab selected, no recent searches or results, counters 0,
// no errors. Building it does no input or output. Each time the screen becomes current the
// recent searches are read again and the field takes the focus 0.1 s later; nothing is
// searched then.
//
// Overlapping searches: each kind of search has a generation. A new search of the same kind
// and the clearing of the field move it on, and an answer of an older generation is dropped.
// Clearing the field also ends the loading state of both searches and the cross-site progress,
// so no tab stays on a loading text for a search that no longer counts.
//
// QML sees the site results as a RecordListModel of FilmCard (`siteResults`) and the
// cross-site results as one row per group (`groupRows`, roles of quorlin::search::groupRowRoles,
// each row's `cards` a RecordListModel of VodDramaItem with the role "film"). Cards are opened
// by index (openSiteResult, openGroupItem).
class SearchView : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(MacSearchTab::Tab activeTab READ activeTab NOTIFY viewStateChanged)
    Q_PROPERTY(QStringList history READ history NOTIFY historyChanged)
    Q_PROPERTY(RecordListModel *siteResults READ siteResultsModel CONSTANT)
    Q_PROPERTY(QString siteError READ siteErrorText NOTIFY viewStateChanged)
    Q_PROPERTY(RecordListModel *groupRows READ groupRowsModel CONSTANT)
    Q_PROPERTY(QString allError READ allErrorText NOTIFY viewStateChanged)
    Q_PROPERTY(bool searchFocused READ searchFocused WRITE setSearchFocused NOTIFY searchFocusedChanged)

    // What the view shows, decided here (see SearchFormat.h).
    Q_PROPERTY(ContentView content READ content NOTIFY viewStateChanged)
    Q_PROPERTY(SiteState siteState READ siteState NOTIFY viewStateChanged)
    Q_PROPERTY(AllState allState READ allState NOTIFY viewStateChanged)
    Q_PROPERTY(QString siteChipLabel READ siteChipLabel NOTIFY viewStateChanged)
    Q_PROPERTY(QString allChipLabel READ allChipLabel NOTIFY viewStateChanged)
    Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY viewStateChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY viewStateChanged)
    Q_PROPERTY(QString siteNotFoundText READ siteNotFoundText NOTIFY viewStateChanged)
    Q_PROPERTY(QString allNoMatchText READ allNoMatchText NOTIFY viewStateChanged)

public:
    enum ContentView { EmptyQuery, SiteResults, AllResources };
    Q_ENUM(ContentView)
    enum SiteState { SiteLoading, SiteError, SiteFound, SiteNotFound };
    Q_ENUM(SiteState)
    enum AllState { AllError, AllGroups, AllLoading, AllNoMatch };
    Q_ENUM(AllState)

    // How long after the screen becomes current the field takes the focus.
    static constexpr int focusDelayMs = 100;

    explicit SearchView(QObject *parent = nullptr);
    ~SearchView() override;

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    MacSearchTab::Tab activeTab() const { return m_activeTab; }
    QStringList history() const { return m_history; }
    bool siteLoading() const { return m_siteLoading; }
    const QList<FilmCard> &siteResults() const { return m_siteResults->records(); }
    RecordListModel *siteResultsModel() const { return m_siteResults; }
    qint64 siteTotal() const { return m_siteTotal; }
    const std::optional<QString> &siteError() const { return m_siteError; }
    bool hasSiteError() const { return m_siteError.has_value(); }
    QString siteErrorText() const { return m_siteError.value_or(QString()); }
    bool allLoading() const { return m_allLoading; }
    int allCompleted() const { return m_allCompleted; }
    int allTotalSources() const { return m_allTotalSources; }
    const QList<MacVodSourceGroup> &sourceGroups() const { return m_sourceGroups; }
    const RecordList<quorlin::search::SearchGroupRow> &groupRows() const { return *m_groupRows; }
    RecordListModel *groupRowsModel() const { return m_groupRows; }
    const std::optional<QString> &allError() const { return m_allError; }
    bool hasAllError() const { return m_allError.has_value(); }
    QString allErrorText() const { return m_allError.value_or(QString()); }
    int allItemsCount() const;
    QString lastSiteQuery() const { return m_lastSiteQuery; }
    QString lastAllQuery() const { return m_lastAllQuery; }
    bool searchFocused() const { return m_searchFocused; }
    void setSearchFocused(bool focused);

    ContentView content() const;
    SiteState siteState() const;
    AllState allState() const;
    bool showsClearButton() const;
    QString siteChipLabel() const;
    QString allChipLabel() const;
    bool showsProgress() const;
    QString progressText() const;
    QString siteNotFoundText() const;
    QString allNoMatchText() const;

    // Return in the field, the "搜索" button and a recent-search chip: searches the trimmed
    // query on the selected tab, puts it first in the recent searches and clears the other
    // tab's last keyword. A blank query does nothing.
    Q_INVOKABLE void submitSearch();
    // The clear button: empties the field, then the results (resetResults).
    Q_INVOKABLE void clearQuery();
    // Forgets the last keywords and the results of both tabs and drops the answers of the
    // searches under way; keeps the tab, the recent searches and the field.
    void resetResults();
    // The tab chips: select the tab, then search the trimmed query there unless it is blank or
    // the tab's last keyword.
    Q_INVOKABLE void selectSiteTab();
    Q_INVOKABLE void selectAllTab();
    // The not-found view's button: the all tab, searched with the trimmed query even when it
    // is that tab's last keyword; adds no recent search.
    Q_INVOKABLE void searchAllResources();
    // A recent-search chip: the term into the field, then submitSearch().
    Q_INVOKABLE void searchRecent(const QString &term);
    // "清空历史": the stored recent searches and the chips become empty.
    Q_INVOKABLE void clearHistory();
    // Opens the detail screen of the site result at `index` / of the item at `itemIndex` of
    // the group at `groupIndex` of sourceGroups, with that group's site. Out of range: nothing.
    Q_INVOKABLE void openSiteResult(int index);
    Q_INVOKABLE void openGroupItem(int groupIndex, int itemIndex);

    // The two searches; each ends when its answers are applied (or dropped).
    QCoro::Task<> performSiteSearch(QString keyword);
    QCoro::Task<> performAllResourcesSearch(QString keyword);

signals:
    void queryChanged();
    void viewStateChanged();
    void historyChanged();
    void searchFocusedChanged();

protected:
    void onBecameCurrent() override;

private:
    // The server calls of the screen, in one place: every request of a search is made here.
    QCoro::Task<Result<FilmPageData>> requestFilms(QString keyword, CancelToken cancel);
    QCoro::Task<Result<QList<VodSourceInfo>>> requestSources();
    QCoro::Task<Result<QList<VodDramaItem>>> requestSiteItems(QString sourceKey, QString keyword, CancelToken cancel);

    // One site of a cross-site search: asks it and applies its answer while the search is
    // current. A failure counts as an answer without items; when every site failed, the
    // search ends with allFailedText of the failure that came first.
    QCoro::Task<> searchOneSite(Flow flow, QString sourceKey, QString keyword);
    void applySiteAnswer(const QString &sourceKey, const QList<VodDramaItem> &items);

    LocalStore *store() const;
    void setActiveTab(MacSearchTab::Tab tab);
    void setHistory(QStringList history);
    void setSourceGroups(QList<MacVodSourceGroup> groups);
    quorlin::search::SearchGroupRow rowOf(int groupIndex) const;

    QString m_query;
    MacSearchTab::Tab m_activeTab = MacSearchTab::Site;
    QStringList m_history;
    bool m_siteLoading = false;
    RecordList<FilmCard> *m_siteResults = nullptr;
    qint64 m_siteTotal = 0;
    std::optional<QString> m_siteError;
    bool m_allLoading = false;
    int m_allCompleted = 0;
    // Sites of the current cross-site search whose request failed, and the first failure.
    int m_allFailed = 0;
    std::optional<QString> m_allFirstFailure;
    int m_allTotalSources = 0;
    QList<MacVodSourceGroup> m_sourceGroups;
    RecordList<quorlin::search::SearchGroupRow> *m_groupRows = nullptr;
    // The card list of each group, by the group's index.
    QList<RecordList<VodDramaItem> *> m_groupCards;
    std::optional<QString> m_allError;
    QString m_lastSiteQuery;
    QString m_lastAllQuery;
    bool m_searchFocused = false;

    quint64 m_siteGeneration = 0;
    quint64 m_allGeneration = 0;
    // The server calls of the running searches; a new query or a cleared field ends them.
    CancelScope m_siteScope;
    CancelScope m_allScope;
};
