#pragma once

#include "ApiModels.h"
#include "RecordListModel.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class DetailView;

// What the detail screen's site panel shows while a resource site is selected: the searching,
// empty, candidate-grid or chosen-candidate state, the chosen candidate's merged values, its
// play and favourite buttons and its episode grid, all computed from the screen's view state
// (nothing here is state of its own). Its actions go back to the screen's model.
class DetailSitePanelModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("DetailSitePanelModel belongs to a DetailView")

    Q_PROPERTY(PanelState state READ state NOTIFY changed)
    Q_PROPERTY(QString siteName READ siteName NOTIFY changed)
    // The section header of the searching, empty and candidate-grid states.
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
    Q_PROPERTY(QString searchingMessage READ searchingMessage NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    // The candidates as poster cards (role "record", a FilmCard).
    Q_PROPERTY(RecordListModel *candidates READ candidates CONSTANT)

    // The chosen candidate.
    Q_PROPERTY(bool showBack READ showBack NOTIFY changed)
    Q_PROPERTY(QString backTitle READ backTitle NOTIFY changed)
    Q_PROPERTY(QString remarks READ remarks NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString posterUrl READ posterUrl NOTIFY changed)
    Q_PROPERTY(QString scoreText READ scoreText NOTIFY changed)
    Q_PROPERTY(QString metaLine READ metaLine NOTIFY changed)
    Q_PROPERTY(QString synopsis READ synopsis NOTIFY changed)
    Q_PROPERTY(QString directorLine READ directorLine NOTIFY changed)
    Q_PROPERTY(QString actorsLine READ actorsLine NOTIFY changed)
    Q_PROPERTY(QString playTitle READ playTitle NOTIFY changed)
    Q_PROPERTY(bool playDisabled READ playDisabled NOTIFY changed)
    Q_PROPERTY(QString favoriteTitle READ favoriteTitle NOTIFY changed)
    Q_PROPERTY(QString favoriteSymbol READ favoriteSymbol NOTIFY changed)
    Q_PROPERTY(bool favoriteActive READ favoriteActive NOTIFY changed)
    Q_PROPERTY(bool favoriteEnabled READ favoriteEnabled NOTIFY changed)
    Q_PROPERTY(EpisodesState episodesState READ episodesState NOTIFY changed)
    Q_PROPERTY(QString episodesHeader READ episodesHeader NOTIFY changed)
    // One label per episode (role "record", a string), in list order.
    Q_PROPERTY(RecordListModel *episodes READ episodes CONSTANT)

public:
    enum PanelState { Searching = 0, Candidates = 1, Selected = 2, Empty = 3 };
    Q_ENUM(PanelState)
    enum EpisodesState { EpisodesLoading = 0, EpisodesGrid = 1, NoEpisodes = 2 };
    Q_ENUM(EpisodesState)

    explicit DetailSitePanelModel(DetailView *view);

    PanelState state() const { return m_values.state; }
    QString siteName() const { return m_values.siteName; }
    QString headerTitle() const { return m_values.headerTitle; }
    QString searchingMessage() const { return m_values.searchingMessage; }
    QString emptyText() const { return m_values.emptyText; }
    RecordListModel *candidates() const { return m_candidates; }
    bool showBack() const { return m_values.showBack; }
    QString backTitle() const { return m_values.backTitle; }
    QString remarks() const { return m_values.remarks; }
    QString title() const { return m_values.title; }
    QString posterUrl() const { return m_values.posterUrl; }
    QString scoreText() const { return m_values.scoreText; }
    QString metaLine() const { return m_values.metaLine; }
    QString synopsis() const { return m_values.synopsis; }
    QString directorLine() const { return m_values.directorLine; }
    QString actorsLine() const { return m_values.actorsLine; }
    QString playTitle() const { return m_values.playTitle; }
    bool playDisabled() const { return m_values.playDisabled; }
    QString favoriteTitle() const { return m_values.favoriteTitle; }
    QString favoriteSymbol() const { return m_values.favoriteSymbol; }
    bool favoriteActive() const { return m_values.favoriteActive; }
    bool favoriteEnabled() const { return m_values.favoriteEnabled; }
    EpisodesState episodesState() const { return m_values.episodesState; }
    QString episodesHeader() const { return m_values.episodesHeader; }
    RecordListModel *episodes() const { return m_episodes; }

    // The card the chosen candidate plays and marks as a favourite (nothing without one).
    std::optional<FilmCard> card() const;
    // The request the play button (resume) or episode button `index` (from the start) sends,
    // with the screen's matches as they are now; nothing when that button is disabled.
    std::optional<PlaybackRequest> playRequest() const;
    std::optional<PlaybackRequest> episodeRequest(int index) const;

    // A candidate tile.
    Q_INVOKABLE void pickCandidate(int index);
    // "返回列表 (N)": the candidate grid again.
    Q_INVOKABLE void backToList();
    // The play or resume button, and episode button `index`: open the player.
    Q_INVOKABLE void play();
    Q_INVOKABLE void playEpisode(int index);
    // "收藏" / "已收藏" for the panel's card.
    Q_INVOKABLE void toggleFavorite();

signals:
    void changed();

private:
    struct Values {
        PanelState state = Empty;
        QString siteName, headerTitle, searchingMessage, emptyText;
        bool showBack = false;
        QString backTitle, remarks, title, posterUrl, scoreText, metaLine, synopsis, directorLine,
            actorsLine, playTitle;
        bool playDisabled = true;
        QString favoriteTitle, favoriteSymbol;
        bool favoriteActive = false;
        bool favoriteEnabled = false;
        EpisodesState episodesState = NoEpisodes;
        QString episodesHeader;
        bool operator==(const Values &) const = default;
    };
    void refresh();
    QList<VodDramaItem> candidateList() const;
    std::optional<PlaybackRequest> request(qint64 episodeIndex, double startSeconds) const;

    DetailView *m_view;
    Values m_values;
    RecordList<FilmCard> *m_candidates;
    RecordList<QString> *m_episodes;
};
