#pragma once

// One player screen model over the real client, settings store and shared state, aimed at a
// 127.0.0.1 server that answers the content service's calls and serves ffmpeg-made media.
// The player runs headless (vo=null, ao=null, untimed).

#include "AppState.h"
#include "CinemaVideoSurface.h"
#include "MacRoute.h"
#include "PlayerMedia.h"
#include "PlayerView.h"
#include "TestHttpServer.h"
#include "TestStore.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

#include <memory>

namespace playertest {

using quorlin::test::Reply;
using quorlin::test::Request;
using quorlin::test::TestHttpServer;

inline QByteArray envelope(const QJsonValue &data)
{
    QJsonObject o{{"code", 0}, {"msg", ""}, {"data", data}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

inline Reply parseAnswer(const QString &playUrl, const QString &proxyUrl)
{
    return Reply::json(envelope(QJsonObject{{"play_url", playUrl}, {"proxy_url", proxyUrl}}));
}

inline Reply detailAnswer(const QList<VodEpisode> &episodes)
{
    QJsonArray list;
    for (const auto &e : episodes)
        list.append(QJsonObject{{"name", e.name}, {"url", e.url}});
    return Reply::json(envelope(QJsonObject{{"id", 1}, {"name", "x"}, {"episodes", list}}));
}

inline QJsonObject bodyOf(const Request &r)
{
    return QJsonDocument::fromJson(r.body).object();
}

inline VodMatchResult match(const QString &key, const QString &name, qint64 vodId)
{
    VodMatchResult m;
    m.sourceKey = key;
    m.sourceName = name;
    m.vodId = vodId;
    m.vodName = QStringLiteral("片名");
    return m;
}

inline VodEpisode episode(const QString &name, const QString &url)
{
    VodEpisode e;
    e.name = name;
    e.url = url;
    return e;
}

inline FilmCard film(qint64 id, const QString &title)
{
    FilmCard f;
    f.id = id;
    f.title = title;
    f.backdrop = QStringLiteral("https://img.example/backdrop.jpg");
    return f;
}

struct Rig
{
    TestHttpServer server;
    std::unique_ptr<quorlin::test::TestClient> client;
    std::unique_ptr<AppState> app;
    std::unique_ptr<PlayerView> view;

    Rig(const QString &name, const Media &media)
    {
        server.serveFiles("/media/", media.dir);
        client = std::make_unique<quorlin::test::TestClient>(server, "playerrig-" + name);
        app = std::make_unique<AppState>(client->client.get());
    }

    QString url(const QString &path) const { return server.baseUrl(path); }

    // Untimed by default; real time where a test must act while a stream plays.
    PlayerView *make(const PlaybackRequest &request,
                     MpvSession::Output output = MpvSession::Output::Headless)
    {
        view = std::make_unique<PlayerView>();
        view->setPlayerOutput(output);
        view->setAppState(app.get());
        view->setRequest(request);
        return view.get();
    }

    QList<Request> mediaRequests() const
    {
        QList<Request> out;
        for (const auto &r : server.requests())
            if (r.path.startsWith("/media/"))
                out.append(r);
        return out;
    }

    QList<WatchHistoryItem> history() const { return client->store->watchHistory(); }
};

// The player screen's QML alone in a 1280×720 window over a rig's shared state: shown, exposed
// (and given the focus when asked), its model told that it became current. Empty, with the
// QML errors logged, when the screen does not load or the window is not exposed.
struct PlayerWindow
{
    std::unique_ptr<QQuickView> view;
    PlayerView *model = nullptr;
    CinemaVideoSurface *surface = nullptr;
};

inline PlayerWindow showPlayerScreen(Rig &rig, const PlaybackRequest &request, bool activate)
{
    PlayerWindow w;
    w.view = std::make_unique<QQuickView>();
    w.view->engine()->addImportPath(QStringLiteral("qrc:/"));
    w.view->setResizeMode(QQuickView::SizeRootObjectToView);
    w.view->setInitialProperties({{"appState", QVariant::fromValue(rig.app.get())},
                                  {"route", QVariant::fromValue(MacRoute::player(request))}});
    w.view->setSource(QUrl(QStringLiteral("qrc:/Quorlin/screens/PlayerView/PlayerScreen.qml")));
    if (w.view->status() != QQuickView::Ready) {
        qWarning() << w.view->errors();
        return {};
    }
    w.view->resize(1280, 720);
    w.view->show();
    if (activate)
        w.view->requestActivate();
    if (!QTest::qWaitForWindowExposed(w.view.get()))
        return {};
    w.model = w.view->rootObject()->property("model").value<PlayerView *>();
    if (w.model)
        w.model->becameCurrent();
    w.surface = w.view->rootObject()->findChild<CinemaVideoSurface *>("videoSurface");
    return w;
}

// The folder the player's GUI tests save their screenshots in.
inline QString artifactsDir()
{
    const QString dir = QStringLiteral(QUORLIN_BINARY_DIR) + "/artifacts";
    QDir().mkpath(dir);
    return dir;
}

// What a GUI test of the player screen holds: the media made once for all its cases, the
// screenshots folder, and for one case the rig and the player screen's window.
struct PlayerScreenFixture
{
    Media m_media;
    QString m_artifacts;
    std::unique_ptr<Rig> m_rig;
    std::unique_ptr<QQuickView> m_view;
    PlayerView *m_model = nullptr;
    CinemaVideoSurface *m_surface = nullptr;

    // Makes the media (640×360) and the screenshots folder; false when ffmpeg failed.
    bool prepare(const QString &name, double seconds)
    {
        m_media = makeMedia(name, seconds, "640x360");
        m_artifacts = artifactsDir();
        return m_media.ok;
    }

    // Shows the player screen for the request over the rig made for this case.
    bool showScreen(const PlaybackRequest &request, bool activate)
    {
        PlayerWindow shown = showPlayerScreen(*m_rig, request, activate);
        m_view = std::move(shown.view);
        m_model = shown.model;
        m_surface = shown.surface;
        return m_model && m_surface;
    }

    // The window goes first, the shared state after it.
    void closeScreen()
    {
        m_view.reset();
        m_rig.reset();
    }
};

// The picture-in-picture window while it is shown.
// The middle of the window (half its height, three quarters of its width) shows the test
// picture, not black.
inline bool pictureShown(QWindow *window)
{
    const QImage shot = static_cast<QQuickWindow *>(window)->grabWindow();
    int lit = 0, all = 0;
    for (int y = shot.height() / 4; y < shot.height() * 3 / 4; y += 6)
        for (int x = shot.width() / 8; x < shot.width() * 7 / 8; x += 6, ++all)
            lit += qGray(shot.pixel(x, y)) > 30 ? 1 : 0;
    return lit > all * 0.8;
}

inline QQuickWindow *findPipWindow()
{
    for (QWindow *w : QGuiApplication::topLevelWindows())
        if (w->objectName() == QLatin1String("pipWindow") && w->isVisible())
            return qobject_cast<QQuickWindow *>(w);
    return nullptr;
}

} // namespace playertest
