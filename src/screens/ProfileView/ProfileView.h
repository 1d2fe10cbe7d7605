#pragma once

#include "ApiModels.h"
#include "RecordListModel.h"
#include "ScreenModel.h"

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

// The account, library and settings screen's model: the login form and the member row, the
// one status line of the screen, the watch history and favourites as the screen shows them,
// the tab chips with manage mode, and the clear-all confirmation. Building it does no input
// or output; each time the route becomes current it copies the server address into
// `serverInput`, then fetches the history, the favourites and the member, one after the other.
//
// The screen's lists are its own copies: the fetches (on coming on screen and after a login)
// replace them, and the deletions change them at once before the client removes the entries
// from the store and, with a session, from the server. Deleting history also hands the whole
// remaining list to the home feed's continue-watching row.
//
// A login's shared steps (the member, the fetched lists in the store, the home reload) finish
// even when the screen goes while it runs; only the screen's own fields are then skipped. A
// member refresh that ends after a logout of this screen is ignored.
class ProfileView : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int activeTab READ activeTab WRITE selectTab NOTIFY activeTabChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool loggingIn READ loggingIn NOTIFY loggingInChanged)
    Q_PROPERTY(QString loginButtonTitle READ loginButtonTitle NOTIFY loggingInChanged)
    Q_PROPERTY(bool hasStatusMessage READ hasStatusMessage NOTIFY statusChanged)
    Q_PROPERTY(QString statusMessage READ statusText NOTIFY statusChanged)
    Q_PROPERTY(bool isError READ isError NOTIFY statusChanged)
    Q_PROPERTY(QString serverInput READ serverInput NOTIFY serverInputChanged)
    // The rows of the history tab: the entry as `record`, with `progressText` and
    // `hasSourceName` (ProfileFormat.h).
    Q_PROPERTY(RecordListModel *history READ historyModel CONSTANT)
    // The posters of the favourites tab (FavoriteItem::toFilmCard of each favourite).
    Q_PROPERTY(RecordListModel *favorites READ favoritesModel CONSTANT)
    Q_PROPERTY(QString historyTabLabel READ historyTabLabel NOTIFY listsChanged)
    Q_PROPERTY(QString favoritesTabLabel READ favoritesTabLabel NOTIFY listsChanged)
    Q_PROPERTY(bool manageMode READ manageMode NOTIFY manageModeChanged)
    Q_PROPERTY(bool canManageCurrentTab READ canManageCurrentTab NOTIFY canManageChanged)
    Q_PROPERTY(bool hasPendingClear READ hasPendingClear NOTIFY pendingClearChanged)
    Q_PROPERTY(QString clearTitle READ clearTitle NOTIFY pendingClearChanged)
    Q_PROPERTY(QString clearMessage READ clearMessage NOTIFY pendingClearChanged)
    Q_PROPERTY(bool hasMember READ hasMember NOTIFY memberChanged)
    Q_PROPERTY(QString memberName READ memberName NOTIFY memberChanged)
    Q_PROPERTY(QString memberLine READ memberLine NOTIFY memberChanged)
    Q_PROPERTY(bool memberIsVip READ memberIsVip NOTIFY memberChanged)

public:
    enum Tab { HistoryTab = 0, FavoritesTab = 1, ServerTab = 2 };
    Q_ENUM(Tab)

    explicit ProfileView(QObject *parent = nullptr);

    int activeTab() const { return m_activeTab; }
    // A chip: shows that tab and leaves manage mode (the status line and the lists stay).
    Q_INVOKABLE void selectTab(int tab);

    QString email() const { return m_email; }
    void setEmail(const QString &text);
    QString password() const { return m_password; }
    void setPassword(const QString &text);
    bool loggingIn() const { return m_loggingIn; }
    QString loginButtonTitle() const;

    const std::optional<QString> &statusMessage() const { return m_statusMessage; }
    bool hasStatusMessage() const { return m_statusMessage.has_value(); }
    QString statusText() const { return m_statusMessage.value_or(QString()); }
    bool isError() const { return m_isError; }

    QString serverInput() const { return m_serverInput; }

    const QList<WatchHistoryItem> &history() const { return m_history->records(); }
    const QList<FavoriteItem> &favorites() const { return m_favorites; }
    RecordListModel *historyModel() const { return m_history; }
    RecordListModel *favoritesModel() const { return m_favoriteCards; }
    int historyCount() const { return int(m_history->records().size()); }
    int favoritesCount() const { return int(m_favorites.size()); }
    QString historyTabLabel() const;
    QString favoritesTabLabel() const;

    bool manageMode() const { return m_manageMode; }
    Q_INVOKABLE void toggleManageMode();
    bool canManageCurrentTab() const;

    const std::optional<int> &pendingClearTab() const { return m_pendingClearTab; }
    bool hasPendingClear() const { return m_pendingClearTab.has_value(); }
    QString clearTitle() const;
    QString clearMessage() const;
    // "清空全部": asks for confirmation of clearing the shown tab.
    Q_INVOKABLE void requestClearAll();
    // The confirmation's "取消" (and its dismissal).
    Q_INVOKABLE void cancelClear();
    // The confirmation's "确认清空".
    Q_INVOKABLE void confirmClear();

    bool hasMember() const;
    QString memberName() const;
    QString memberLine() const;
    bool memberIsVip() const;

    // "立即登录": checks the form and starts the login, unless one is running.
    Q_INVOKABLE void performLogin();
    // Return in the password field: the same.
    Q_INVOKABLE void passwordReturn() { performLogin(); }
    // "退出登录".
    Q_INVOKABLE void logout();

    // The library.
    Q_INVOKABLE void openHistory(int index);
    Q_INVOKABLE void deleteHistoryAt(int index);
    // A poster's click: removes the favourite in manage mode, else opens the title.
    Q_INVOKABLE void favoriteTapped(int index);
    void openFavorite(int index);
    Q_INVOKABLE void deleteFavoriteAt(int index);
    // Both take the entry by value: callers pass entries of the lists these replace.
    void deleteHistoryItem(WatchHistoryItem item);
    void deleteFavoriteItem(FavoriteItem item);
    void clearAllHistory();
    void clearAllFavorites();

    // The texts of the status line after a login.
    static QString loginSucceededText();
    static QString loginNotKeptText();
    // The status line after a switch to another server ended the login.
    static QString serverChangedText();

signals:
    void activeTabChanged();
    void emailChanged();
    void passwordChanged();
    void loggingInChanged();
    void statusChanged();
    void serverInputChanged();
    void listsChanged();
    void manageModeChanged();
    void canManageChanged();
    void pendingClearChanged();
    void memberChanged();

protected:
    void attach(AppState *state) override;
    void onBecameCurrent() override;

private:
    QCoro::Task<> runAppear();
    // Static: the shared steps go on when the model is gone.
    static QCoro::Task<> runLogin(QPointer<AppState> state, QPointer<ProfileView> view, Flow flow,
                                  QString email, QString password);
    QCoro::Task<> runLogout();

    void setStatus(const QString &text, bool isError);
    void clearStatus();
    void setLoggingIn(bool running);
    void setManageMode(bool on);
    void setPendingClear(std::optional<int> tab);
    void setHistory(QList<WatchHistoryItem> items);
    void setFavorites(QList<FavoriteItem> items);
    void updateCanManage();

    int m_activeTab = HistoryTab;
    QString m_email;
    QString m_password;
    bool m_loggingIn = false;
    std::optional<QString> m_statusMessage;
    bool m_isError = false;
    QString m_serverInput;
    RecordList<WatchHistoryItem> *m_history = nullptr;
    QList<FavoriteItem> m_favorites;
    RecordList<FilmCard> *m_favoriteCards = nullptr;
    bool m_manageMode = false;
    bool m_canManage = false;
    std::optional<int> m_pendingClearTab;

    quint64 m_appearGeneration = 0;
    // Counts this screen's logouts: a member refresh started before one is not applied.
    quint64 m_logouts = 0;
};
