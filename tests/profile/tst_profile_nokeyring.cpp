// The account screen on a machine whose secret store cannot be reached: the login still works
// for this run, and the status line says that the next start will ask again.
#include "GuiTest.h"
#include "ProfileRig.h"

#include <QFile>

using namespace profile_test;

namespace {
// Points the session bus at nothing before main() runs, so the secret store is missing for the
// whole run.
const bool noSessionBus = [] {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" QUORLIN_TEST_TMP "/profile-no-bus");
    return true;
}();
} // namespace

class TestProfileNoKeyring : public QObject
{
    Q_OBJECT

private slots:
    void loginWithoutASecretStoreSaysItIsNotKept()
    {
        Rig rig;
        rig.defaultRoutes({}, {});
        QVERIFY(rig.start("nokeyring", {}, false));
        QVERIFY(rig.store->tokenStore() && !rig.store->tokenStore()->persistent());
        rig.openProfile();
        rig.type("emailField", "a@b.c");
        rig.type("passwordField", "secret");
        rig.pressReturn("passwordField");
        QTRY_COMPARE_WITH_TIMEOUT(rig.text("statusLine"), ProfileView::loginNotKeptText(), 20000);
        QVERIFY(!rig.view()->isError());
        QVERIFY(rig.state->hasMember());
        QVERIFY(rig.store->sessionForThisRunOnly());
        QTRY_COMPARE(rig.text("memberLabel"), QString("小澜"));
        QVERIFY(rig.server.waitForRequests("GET", "/api/tv/home", 1, 10000));
        // The token stays in memory: nothing of it in the settings file.
        QFile settings(rig.store->settingsFile());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(!settings.readAll().contains("tok-login"));
    }
};

QUORLIN_GUI_TEST_MAIN(TestProfileNoKeyring)
#include "tst_profile_nokeyring.moc"
