#pragma once

#include "ApiModels.h"
#include "CancelScope.h"
#include "DetailSitePanelModel.h"
#include "RecordListModel.h"
#include "ScreenModel.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

// The detail screen's model: one target (a catalogue title or a resource-site item) with the
// screen's view state, its loading, and the display values the view shows.
//
// The view state is kept across targets: when a detail route follows another, the same model
// gets the new target and loads again, and the previous title stays on screen until the new
// one is in (its play and favourite buttons are disabled meanwhile). Leaving the screen for
// another kind of route destroys the model.
//
// Every coroutine of the model runs on the GUI thread and carries a flow of the target it was
// started for: a load starts one with `startFlow(m_generation)` (a new generation: every
// earlier flow goes stale), an action on the shown title takes `titleFlow()` (stale once a
// later target or retry begins). After every co_await it returns at once when its flow is
// false (the model is gone, or another title is on its way), so an answer for an earlier
// title never lands on the next one. Nothing is awaited after a call that ends the screen
// (opening the player).
//
// The operations live in three files beside this one: loading and the overview in
// DetailView.cpp, the automatic source search in DetailQuickPlay.cpp, site selection and
// candidate loading in DetailSources.cpp.
class DetailView : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DetailTarget target READ target WRITE setTarget NOTIFY targetChanged)

    // Body: which of loading, error, content (or nothing) shows.
    Q_PROPERTY(BodyState bodyState READ bodyState NOTIFY bodyStateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY bodyStateChanged)

    // Rail: one entry per site ({key, title}); the active one, -1 while the overview shows.
    Q_PROPERTY(QVariantList railEntries READ railEntries NOTIFY railChanged)
    Q_PROPERTY(int activeRailIndex READ activeRailIndex NOTIFY selectionChanged)
    Q_PROPERTY(bool hasActiveSource READ hasActiveSource NOTIFY selectionChanged)
    Q_PROPERTY(QString activeSourceKey READ activeSourceKeyText NOTIFY selectionChanged)
    Q_PROPERTY(QString activeSourceName READ activeSourceName NOTIFY selectionChanged)
    Q_PROPERTY(QString backdropUrl READ activeBackdropURL NOTIFY selectionChanged)

    // Overview.
    Q_PROPERTY(QString title READ title NOTIFY overviewChanged)
    Q_PROPERTY(QString posterUrl READ posterUrl NOTIFY overviewChanged)
    Q_PROPERTY(QString factLine READ factLine NOTIFY overviewChanged)
    Q_PROPERTY(QString synopsis READ synopsis NOTIFY overviewChanged)
    Q_PROPERTY(QString directorsLine READ directorsLine NOTIFY overviewChanged)
    Q_PROPERTY(QString actorsLine READ actorsLine NOTIFY overviewChanged)
    Q_PROPERTY(QString playLabel READ playLabel NOTIFY overviewChanged)
    Q_PROPERTY(bool playEnabled READ playEnabled NOTIFY overviewChanged)
    Q_PROPERTY(bool isFavorited READ isFavorited NOTIFY overviewChanged)
    Q_PROPERTY(QString favoriteTitle READ favoriteTitle NOTIFY overviewChanged)
    Q_PROPERTY(QString favoriteSymbol READ favoriteSymbol NOTIFY overviewChanged)
    Q_PROPERTY(bool favoriteEnabled READ favoriteEnabled NOTIFY overviewChanged)
    Q_PROPERTY(QString quickPlayErrorText READ quickPlayErrorText NOTIFY overviewChanged)
    // "猜你喜欢": one row per related title (role "record").
    Q_PROPERTY(RecordListModel *related READ related CONSTANT)
    // The panel of the selected resource site.
    Q_PROPERTY(DetailSitePanelModel *sitePanel READ sitePanel CONSTANT)

public:
    enum BodyState { Nothing = 0, Loading = 1, Error = 2, Content = 3 };
    Q_ENUM(BodyState)

    // The episode grid: adaptive columns 98 to 140 wide, 10 apart.
    static constexpr int episodeColumnMinWidth = 98;
    static constexpr int episodeColumnMaxWidth = 140;
    static constexpr int episodeColumnSpacing = 10;

    explicit DetailView(QObject *parent = nullptr);
    ~DetailView() override;

    const DetailTarget &target() const { return m_target; }
    // Only stores the target; it loads once its route becomes current.
    void setTarget(const DetailTarget &target);

    // ---- view state (read) --------------------------------------------------------------
    bool loading() const { return m_loading; }
    const std::optional<FilmDetailData> &detail() const { return m_detail; }
    const QList<VodSourceInfo> &sources() const { return m_sources; }
    const QList<VodMatchResult> &matches() const { return m_matches; }
    bool isFavorited() const { return m_isFavorited; }
    const std::optional<QString> &errorMsg() const { return m_errorMsg; }
    const std::optional<QString> &activeSourceKey() const { return m_activeSourceKey; }
    const QHash<QString, QList<VodDramaItem>> &sourceResultsMap() const { return m_sourceResultsMap; }
    // The cached candidate list of a site (also an empty one), or nothing when the site was
    // not searched for this target.
    std::optional<QList<VodDramaItem>> sourceResults(const QString &key) const;
    bool loadingSource() const { return m_loadingSource; }
    const std::optional<VodDramaItem> &selectedVodItem() const { return m_selectedVodItem; }
    const std::optional<VodDetailData> &selectedVodDetail() const { return m_selectedVodDetail; }
    bool loadingEpisodes() const { return m_loadingEpisodes; }
    bool quickPlaying() const { return m_quickPlaying; }
    const std::optional<QString> &quickPlayError() const { return m_quickPlayError; }
    // A favourite toggle (of the overview or of the site panel) is under way.
    bool favoriteBusy() const { return m_favoriteBusy; }
    // The shown title belongs to the current target (false while a new target loads).
    bool detailIsCurrent() const;

    // ---- display values -------------------------------------------------------------------
    BodyState bodyState() const;
    QString errorText() const { return m_errorMsg.value_or(QString()); }
    QVariantList railEntries() const;
    int activeRailIndex() const;
    bool hasActiveSource() const { return m_activeSourceKey.has_value(); }
    QString activeSourceKeyText() const { return m_activeSourceKey.value_or(QString()); }
    QString activeSourceName() const;
    QString activeBackdropURL() const;
    QString title() const;
    QString posterUrl() const;
    QString factLine() const;
    QString synopsis() const;
    QString directorsLine() const;
    QString actorsLine() const;
    QString playLabel() const;
    bool playEnabled() const;
    QString favoriteTitle() const;
    QString favoriteSymbol() const;
    bool favoriteEnabled() const;
    QString quickPlayErrorText() const { return m_quickPlayError.value_or(QString()); }
    RecordListModel *related() const { return m_related; }
    DetailSitePanelModel *sitePanel() const { return m_sitePanel; }

    // ---- actions of the view --------------------------------------------------------------
    // "重试": loads the target again (a new generation).
    Q_INVOKABLE void retry();
    // The rail's "简介": shows the overview; the chosen candidate stays.
    Q_INVOKABLE void showOverview();
    // A site entry of the rail.
    Q_INVOKABLE void selectSite(const QString &key);
    // The overview's play button: the automatic source search for the shown title.
    Q_INVOKABLE void play();
    // The overview's favourite toggle, for the shown title's card.
    Q_INVOKABLE void toggleFavorite();
    // A card of "猜你喜欢".
    Q_INVOKABLE void openRelated(int index);

signals:
    void targetChanged();
    void bodyStateChanged();
    void railChanged();
    // The site selection or the chosen candidate (and so the backdrop) changed.
    void selectionChanged();
    // A value of the site panel changed: the selection, a cached list, or a loading flag.
    void sitePanelChanged();
    void overviewChanged();

protected:
    // The route became current: loads the target unless it is the one loaded last.
    void onBecameCurrent() override;

private:
    // The site panel reads the view state and starts the candidate loads, the panel's
    // favourite toggle and its back action.
    friend class DetailSitePanelModel;

    // The guard of an action on the shown title (the automatic search, a candidate load, a
    // favourite toggle): false once the model is gone or a later target or retry began. It
    // does not start a generation of its own.
    class TitleFlow
    {
    public:
        explicit operator bool() const { return bool(m_alive) && m_view->m_generation == m_generation; }

    private:
        friend class DetailView;
        Flow m_alive;
        const DetailView *m_view = nullptr;
        quint64 m_generation = 0;
    };
    TitleFlow titleFlow() const;

    // Loading (DetailView.cpp).
    void startLoad();
    QCoro::Task<> loadTarget();
    QCoro::Task<> loadFilm(Flow flow, DetailTarget target);
    QCoro::Task<> loadVodItem(Flow flow, DetailTarget target);
    // Shows a new title: sets `detail` and clears the flags that belong to the previous one
    // (favourite mark, loading flags, the automatic search and its error).
    void replaceDetail(std::optional<FilmDetailData> detail);
    // The shared favourite toggle: one at a time (presses meanwhile are ignored); the result is
    // shown only while the same title is shown.
    QCoro::Task<> runFavoriteToggle(FilmCard card);

    // The automatic source search (DetailQuickPlay.cpp).
    QCoro::Task<> playFromBestSource(FilmDetailData detail);

    // Site selection and candidate loading (DetailSources.cpp).
    QCoro::Task<> selectSource(QString key);
    QCoro::Task<> loadEpisodes(QString sourceKey, VodDramaItem item);

    // ---- view state (write): each setter notifies what shows the field --------------------
    void setLoading(bool loading);
    void setDetail(std::optional<FilmDetailData> detail);
    void setSources(QList<VodSourceInfo> sources);
    void setMatches(QList<VodMatchResult> matches);
    void setFavorited(bool favorited);
    void setErrorMsg(std::optional<QString> text);
    void setActiveSourceKey(std::optional<QString> key);
    void setSourceResults(const QString &key, QList<VodDramaItem> items);
    void clearSourceResults();
    void setLoadingSource(bool loading);
    void setSelectedVodItem(std::optional<VodDramaItem> item);
    void setSelectedVodDetail(std::optional<VodDetailData> detail);
    void setLoadingEpisodes(bool loading);
    void setQuickPlaying(bool running);
    void setQuickPlayError(std::optional<QString> text);
    void setFavoriteBusy(bool busy);
    // True when `activeSourceKey` is set and equals key.
    bool isActiveSource(const QString &key) const;

    DetailTarget m_target;
    // The target of the last load (none before the first).
    std::optional<DetailTarget> m_loadedTarget;
    quint64 m_generation = 0;
    // The server calls made for the current target; a new target or retry ends them.
    CancelScope m_loadScope;
    // The generation whose load set `detail`.
    quint64 m_detailGeneration = 0;
    bool m_favoriteBusy = false;
    RecordList<FilmCard> *m_related = nullptr;
    DetailSitePanelModel *m_sitePanel = nullptr;
    // Sites whose title search is under way (normalised keys): picking one again waits for it.
    QSet<QString> m_searchingSites;

    bool m_loading = true;
    std::optional<FilmDetailData> m_detail;
    QList<VodSourceInfo> m_sources;
    QList<VodMatchResult> m_matches;
    bool m_isFavorited = false;
    std::optional<QString> m_errorMsg;
    std::optional<QString> m_activeSourceKey;
    QHash<QString, QList<VodDramaItem>> m_sourceResultsMap;
    bool m_loadingSource = false;
    std::optional<VodDramaItem> m_selectedVodItem;
    std::optional<VodDetailData> m_selectedVodDetail;
    bool m_loadingEpisodes = false;
    bool m_quickPlaying = false;
    std::optional<QString> m_quickPlayError;
};
