// A separate process for the persistence test: writes a member's data through the real store
// and client and then waits to be killed, or reads everything back and prints it as JSON.
//
//   persist_helper write <settings file> <server address> <secret-store service>
//   persist_helper read  <settings file> <secret-store service> [job time-out ms]
//   persist_helper clear <settings file> <secret-store service>
//   persist_helper native                (the user's own settings file, below XDG_CONFIG_HOME)
//   persist_helper forms <settings file> one|two
//                  (member, history and favourites as byte arrays, search terms as a string
//                   list of one or two terms, all through QSettings itself)
#include "AppState.h"
#include "LocalStore.h"
#include "QuorlinClient.h"
#include "TokenStore.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTimer>

#include <cstdio>

namespace {

void print(const QJsonObject &o)
{
    std::fputs(QJsonDocument(o).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

QCoro::Task<void> write(QString file, QString server, QString service)
{
    auto *tokens = new TokenStore(service, QStringLiteral("auth_token"));
    auto *store = new LocalStore(file, tokens);
    tokens->setParent(store);
    auto *client = new QuorlinClient(store, qApp);
    store->setServerURL(server);
    const Result<MemberProfile> member = co_await client->loginWithPassword(QStringLiteral("m@example.org"), QStringLiteral("pw"));
    if (!member) {
        print({{"error", member.error().description()}});
        QCoreApplication::exit(1);
        co_return;
    }
    FilmCard a;
    a.id = 101;
    a.title = QStringLiteral("收藏一");
    FilmCard b;
    b.title = QStringLiteral("收藏二");
    co_await client->toggleFavorite(a);
    co_await client->toggleFavorite(b);
    WatchHistoryItem h;
    h.contentId = 101;
    h.title = QStringLiteral("看过的");
    h.progress = 321.5;
    h.duration = 3600;
    h.timestamp = 1700000000000;
    co_await client->saveHistoryItem(h);
    store->addSearchHistory(QStringLiteral("单个词"));
    co_await tokens->flushed();
    print({{"ready", true}, {"persistent", tokens->persistent()}});
    // Stays up until it is killed.
}

QCoro::Task<void> read(QString file, QString service, int timeoutMs)
{
    auto *tokens = new TokenStore(service, QStringLiteral("auth_token"));
    tokens->setJobTimeout(std::chrono::milliseconds(timeoutMs));
    auto *store = new LocalStore(file, tokens);
    tokens->setParent(store);
    auto *client = new QuorlinClient(store, qApp);
    // The shared state as the application builds it, before the token is known.
    auto *state = new AppState(client, qApp);
    co_await store->tokenReady();
    co_await tokens->flushed();
    QJsonArray history, favourites, terms;
    for (const WatchHistoryItem &h : store->watchHistory())
        history.append(QJsonObject{{"title", h.title}, {"progress", h.progress}});
    for (const FavoriteItem &f : store->favorites())
        favourites.append(f.title);
    for (const QString &t : store->searchHistory())
        terms.append(t);
    print({{"server", store->serverURL()},
           {"token", store->authToken()},
           {"foundStored", tokens->foundStored()},
           {"persistent", tokens->persistent()},
           {"timedOut", tokens->readTimedOut()},
           {"member", store->member() ? store->member()->email : QString()},
           {"shownMember", state->member() ? state->member()->email : QString()},
           {"legacy", QSettings(file, QSettings::IniFormat).value(LocalStore::legacyTokenKey).toString()},
           {"history", history},
           {"favorites", favourites},
           {"search", terms}});
    QCoreApplication::exit(0);
}

QCoro::Task<void> clear(QString file, QString service)
{
    auto *tokens = new TokenStore(service, QStringLiteral("auth_token"));
    auto *store = new LocalStore(file, tokens, qApp);
    tokens->setParent(store);
    co_await store->tokenReady();
    store->clearSession();
    co_await tokens->flushed();
    QCoreApplication::exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    if (mode == QLatin1String("write") && args.size() >= 5)
        write(args[2], args[3], args[4]);
    else if (mode == QLatin1String("read") && args.size() >= 4)
        read(args[2], args[3], args.value(4, QStringLiteral("10000")).toInt());
    else if (mode == QLatin1String("clear") && args.size() >= 4)
        clear(args[2], args[3]);
    else if (mode == QLatin1String("forms") && args.size() >= 4) {
        QSettings settings(args[2], QSettings::IniFormat);
        settings.setValue(LocalStore::memberKey, QByteArray(R"({"id":4,"email":"bytes@example.org"})"));
        settings.setValue(LocalStore::watchHistoryKey,
                          QByteArray(R"([{"content_id":7,"title":"旧记录","timestamp":100,"progress":12.5}])"));
        settings.setValue(LocalStore::favoritesKey, QByteArray(R"([{"id":3,"content_id":3,"title":"旧收藏"}])"));
        settings.setValue(LocalStore::searchHistoryKey, args[3] == QLatin1String("one")
                              ? QStringList{QStringLiteral("旧词")}
                              : QStringList{QStringLiteral("旧词"), QStringLiteral("second, with comma")});
        settings.sync();
        return settings.status() == QSettings::NoError ? 0 : 1;
    } else if (mode == QLatin1String("native")) {
        LocalStore store;
        store.setServerURL(QStringLiteral("native.example"));
        print({{"file", store.settingsFile()}});
        return 0;
    } else {
        std::fputs("usage: persist_helper write|read|clear|native ...\n", stderr);
        return 2;
    }
    return app.exec();
}
