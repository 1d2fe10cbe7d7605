#pragma once

// The detail screen's model over a real client, shared state and local test server, with the
// targets and the readings its tests share.

#include "AppState.h"
#include "DetailView.h"
#include "TestHttpServer.h"
#include "TestStore.h"

#include <QStringList>
#include <QVariantMap>
#include <QtTest>

#include <memory>

namespace detailtest {

using quorlin::test::TestHttpServer;

struct Rig {
    TestHttpServer server;
    std::unique_ptr<quorlin::test::TestClient> client;
    std::unique_ptr<AppState> app;

    explicit Rig(const QString &name)
    {
        client = std::make_unique<quorlin::test::TestClient>(server, name);
        app = std::make_unique<AppState>(client->client.get());
    }
    // With a member, the server's favourite flag is shown as sent.
    void logIn()
    {
        MemberProfile member;
        member.id = 1;
        member.email = QStringLiteral("m@quorlin.local");
        client->store->setMember(member);
        client->store->setAuthToken(QStringLiteral("tok"));
    }
    // A model shown for the target, as the root view shows a screen.
    std::unique_ptr<DetailView> open(const DetailTarget &target)
    {
        auto view = std::make_unique<DetailView>();
        view->setAppState(app.get());
        view->setTarget(target);
        view->becameCurrent();
        return view;
    }
    // The route changes to another detail target on the same screen.
    static void show(DetailView &view, const DetailTarget &target)
    {
        view.setTarget(target);
        view.becameCurrent();
    }
    int count(const QByteArray &path) const { return int(server.requests({}, path).size()); }
    // Lets a released answer reach the client and everything it sets off run.
    static void settle() { QTest::qWait(300); }
};

// "key=title" of each rail entry.
inline QStringList railKeys(const DetailView &view)
{
    QStringList out;
    for (const QVariant &v : view.railEntries()) {
        const QVariantMap entry = v.toMap();
        out << entry.value("key").toString() + QLatin1Char('=') + entry.value("title").toString();
    }
    return out;
}

inline QStringList matchIds(const QList<VodMatchResult> &list)
{
    QStringList out;
    for (const VodMatchResult &m : list)
        out << m.id();
    return out;
}

inline DetailTarget film7Target()
{
    return DetailTarget::film(7, QStringLiteral("d7"), QStringLiteral("长夜行舟"));
}
inline DetailTarget film8Target() { return DetailTarget::film(8, QString(), QStringLiteral("相关一")); }

// Item 501 "条目" on site s1 "站一".
inline DetailTarget itemTarget()
{
    VodSourceInfo source;
    source.key = QStringLiteral("s1");
    source.name = QStringLiteral("站一");
    VodDramaItem item;
    item.id = 501;
    item.name = QStringLiteral("条目");
    item.doubanId = QStringLiteral("d501");
    item.pic = QStringLiteral("http://img.invalid/item501.jpg");
    return DetailTarget::vod(source, item);
}

} // namespace detailtest
