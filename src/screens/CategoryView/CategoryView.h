#pragma once

#include "ApiModels.h"
#include "CancelScope.h"
#include "CatalogQuery.h"
#include "CategoryRules.h"
#include "RecordListModel.h"
#include "ScreenModel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

// The channel screen's model: one channel of the catalogue as a paged grid of titles, filtered
// by genre (the sidebar), year, region and sort order (the header's menus).
//
// The header's menus are one list of filters (FilterDefinition in CategoryView.cpp: year, region,
// sort), each with its entries, its chosen value and the field of the film query it sets; the
// view shows them with one Repeater, so another filter is one more entry of that list.
//
// Each time the screen's route becomes current for a channel it has not loaded, it clears the four selections, asks for the channel
// list (its filter presets and this channel's sub-categories) and, once that has answered (a
// failure is ignored), for the first page. Further pages of 25 are appended as the end of the
// grid comes on screen; a page's titles already in the grid are dropped.
//
// Paging stops by itself at a failed next page and at a next page that adds no title (a
// server that answers every page with the same titles). After a failure the grid's footer
// shows the error with "重试"; the page is asked for again only when the user asks: that
// button, or the end of the grid scrolled back into view after it had left the screen. A
// first page (channel or filter change, "重试" of the error view) starts paging afresh.
//
// Every load of the grid (first page after a channel or filter change, next page) takes a new
// generation; an answer whose generation is no longer the current one is dropped, so the grid
// always shows the last channel and filters asked for. No next page is asked for while the
// first page is being loaded again. Another channel path clears the grid, the sidebar and the
// paging at once and shows the loading view until the new answers arrive.
class CategoryView : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString channelPath READ channelPath WRITE setChannelPath NOTIFY channelPathChanged)
    Q_PROPERTY(QString channelTitle READ channelTitle WRITE setChannelTitle NOTIFY channelTitleChanged)

    // The sidebar and the header's menus: one row per menu, with the roles "key", "title",
    // "entries" (the entries' texts) and "active" (a value is chosen).
    Q_PROPERTY(QStringList genreList READ genreList NOTIFY optionsChanged)
    Q_PROPERTY(QString selectedGenre READ selectedGenre NOTIFY selectionChanged)
    Q_PROPERTY(RecordListModel *filters READ filtersModel CONSTANT)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)

    // The grid and its paging.
    // The titles loaded so far, in the server's order (records: FilmCard).
    Q_PROPERTY(RecordListModel *films READ filmsModel CONSTANT)
    Q_PROPERTY(QString countText READ countText NOTIFY pagingChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY loadStateChanged)
    Q_PROPERTY(QString errorMsg READ errorMsg NOTIFY loadStateChanged)
    // The text of the failed next page the grid's footer shows; empty while none failed.
    Q_PROPERTY(QString moreError READ moreError NOTIFY loadStateChanged)
    Q_PROPERTY(ContentState contentState READ contentState NOTIFY contentStateChanged)

public:
    // What the content area shows, the first that holds: the loading view (loading, no
    // titles), the error view (a failure, no titles), the grid (titles), the empty view.
    enum ContentState { Loading = 0, Error = 1, Grid = 2, Empty = 3 };
    Q_ENUM(ContentState)

    // The header's menus, in the order of `filters`.
    enum Filter { Year = 0, Region = 1, Sort = 2 };

    static constexpr int pageSize = 25;

    explicit CategoryView(QObject *parent = nullptr);

    QString channelPath() const { return m_channelPath; }
    void setChannelPath(const QString &path);
    QString channelTitle() const { return m_channelTitle; }
    void setChannelTitle(const QString &title);

    QStringList genreList() const;
    QString selectedGenre() const { return m_genre; }
    const quorlin::category::ChannelFilter &filter(Filter which) const { return m_filters->at(which); }
    RecordListModel *filtersModel() const { return m_filters; }
    bool hasSelection() const;

    const RecordList<FilmCard> &films() const { return *m_films; }
    RecordListModel *filmsModel() const { return m_films; }
    qint64 total() const { return m_total; }
    QString countText() const;
    qint64 page() const { return m_page; }
    qint64 totalPages() const { return m_totalPages; }
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    bool hasError() const { return m_errorMsg.has_value(); }
    QString errorMsg() const { return m_errorMsg.value_or(QString()); }
    QString moreError() const { return m_moreError.value_or(QString()); }
    // Whether the grid asks for no next page by itself (a next page failed or added nothing).
    bool pagingStopped() const { return m_moreError.has_value() || m_pagingEnded; }
    ContentState contentState() const { return m_contentState; }

    // The sidebar ("" is "全部") and the menus (the menu's row in `filters`, the entry's
    // position in its entries).
    Q_INVOKABLE void chooseGenre(const QString &genre);
    Q_INVOKABLE void chooseFilter(int filter, int entry);
    // "重置": all four selections back to all, then the first page again.
    Q_INVOKABLE void resetFilters();
    // "重试": the first page again (the channel list is not asked for again).
    Q_INVOKABLE void retry();

    // A card came on screen (or is still on screen after the grid changed): the next page is
    // asked for when it is the last card and the guard allows.
    Q_INVOKABLE void cardShown(const QString &stableId);
    // The grid's last card is off screen: after a failed next page, its coming back asks again.
    Q_INVOKABLE void gridEndHidden();
    // The footer's "重试" after a failed next page: that page again.
    Q_INVOKABLE void retryMore();
    Q_INVOKABLE void openFilm(int row);

    // The loads, also for tests (they run on their own once the screen is shown).
    QCoro::Task<> loadMetaAndFilms();
    QCoro::Task<> loadFilms(bool reset);

signals:
    void channelPathChanged();
    void channelTitleChanged();
    void optionsChanged();
    void selectionChanged();
    void pagingChanged();
    void loadStateChanged();
    void contentStateChanged();
    // A page was applied: the view checks whether the grid's end is still on screen (a tall
    // window asks for more pages without any scrolling).
    void gridSettled();

protected:
    // Loads the channel unless it is already loaded (or loading) for the route's path.
    void onBecameCurrent() override;

private:
    void startChannel();
    void clearForChannel();
    void reloadGrid();
    // The menus over the current presets, each keeping its chosen value (none when `clear`).
    void rebuildFilters(bool clear);
    void failLoad(bool reset, const QString &message);
    void setLoading(bool loading);
    void setLoadingMore(bool loadingMore);
    void setErrorMsg(std::optional<QString> msg);
    void updateContentState();

    QString m_channelPath;
    QString m_channelTitle;
    // The path the loaded (or loading) state belongs to; unset before the first start.
    std::optional<QString> m_startedPath;

    FilterPresets m_presets;
    QList<TvSubCategory> m_subCategories;
    QString m_genre;
    RecordList<quorlin::category::ChannelFilter> *m_filters = nullptr;

    RecordList<FilmCard> *m_films = nullptr;
    qint64 m_total = 0;
    qint64 m_page = 1;
    qint64 m_totalPages = 1;
    bool m_loading = true;
    bool m_loadingMore = false;
    std::optional<QString> m_errorMsg;
    // The failed next page's text, and whether the end of the grid has left the screen since.
    std::optional<QString> m_moreError;
    bool m_moreRearmed = false;
    // A next page added no title: no further page until the next first page.
    bool m_pagingEnded = false;
    ContentState m_contentState = Loading;

    // Grid loads and channel loads each count their starts (flow generations); an answer is
    // applied only while its count is the current one. Another channel moves both on.
    quint64 m_gridGeneration = 0;
    // The server call of the grid load under way; a later load ends it.
    CancelScope m_gridScope;
    quint64 m_channelGeneration = 0;
};
