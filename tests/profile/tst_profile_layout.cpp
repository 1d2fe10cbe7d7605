// The account screen's library grids in a real window over a real state and client (no
// session, so nothing reaches the server): the history grid's columns at several window widths
// against the adaptive rule of 270 to 340 wide columns, 16 apart.
#include "AppState.h"
#include "GuiTest.h"
#include "LocalStore.h"
#include "MacRoute.h"
#include "ProfileView.h"
#include "QuickTestSupport.h"
#include "ScreenWindow.h"
#include "TestHttpServer.h"
#include "TestStore.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace quorlin::test;

// Each data row builds its own server, client, state and view through open(), measures the
// laid-out cards, and has cleanup() tear everything down before the next row.
class TestProfileLayout : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    // The client is built on the server, the state holds a raw pointer to the client, and the view
    // is given a raw pointer to the state, so each must outlive the one declared after it.
    std::unique_ptr<TestClient> m_client;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<QQuickView> m_view;

    // Returns false instead of failing the test itself, so callers wrap it in QVERIFY. The width
    // goes into the test client's name, which keeps the rows of one test function apart.
    bool open(int width)
    {
        m_server = std::make_unique<TestHttpServer>();
        m_client = std::make_unique<TestClient>(*m_server, QTest::currentTestFunction() + QString::number(width));
        QList<WatchHistoryItem> history;
        // Fourteen entries are more than the widest row's 6 columns, so a card with index
        // `columns` exists to start a second row.
        for (int i = 0; i < 14; ++i) {
            WatchHistoryItem h;
            h.id = QStringLiteral("h%1").arg(i);
            h.contentId = 100 + i;
            h.title = QStringLiteral("看过的剧%1").arg(i);
            h.episode = i;
            h.percent = 40;
            history << h;
        }
        // Filled before the state and the screen are created, so the entries are already in the
        // store when both start.
        m_client->store->setWatchHistory(history);
        m_state = std::make_unique<AppState>(m_client->client.get());
        m_state->setRouteStack({MacRoute::home(), MacRoute::profile()});
        m_view = showScreen(QStringLiteral("qrc:/Quorlin/screens/ProfileView/ProfileScreen.qml"), m_state.get(),
                            m_state->currentRoute());
        if (!m_view)
            return false;
        m_view->resize(width, 840);
        // The root item follows the window's resize through events, so its width has to be waited
        // for before anything is measured.
        if (!QTest::qWaitFor([&] { return root()->width() == width; }, 5000))
            return false;
        model()->becameCurrent();
        return true;
    }

    // Usable only once open() has set m_view; model() and item() go through it too.
    QQuickItem *root() const { return m_view->rootObject(); }
    ProfileView *model() const { return root()->property("model").value<ProfileView *>(); }
    QQuickItem *item(const QString &name) const { return findItem(root(), name); }

private slots:
    void cleanup()
    {
        // Users go before what they use: view, state, client, then server.
        m_view.reset();
        m_state.reset();
        m_client.reset();
        m_server.reset();
    }

    // As many columns as fit in the grid's width (the window less 36 at each side), each 270 to
    // 340 wide and 16 apart, the block centred; the next card starts the second row.
    void historyColumns_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("columns");
        QTest::newRow("default window") << 1360 << 4;
        QTest::newRow("smallest window") << 1024 << 3;
        QTest::newRow("wide window") << 1920 << 6;
        // The grid is 1200 - 72 = 1128 wide, and (1128 + 16) / 286 is exactly 4. One pixel less
        // gives 1143 / 286, just under 4, so 3 columns.
        QTest::newRow("exactly four of 270") << 72 + 4 * 270 + 3 * 16 << 4;
        QTest::newRow("one short of four") << 72 + 4 * 270 + 3 * 16 - 1 << 3;
        QTest::newRow("narrow window") << 700 << 2;
        QTest::newRow("one column") << 560 << 1;
    }
    void historyColumns()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, columns);
        QVERIFY(open(windowWidth));
        QTRY_COMPARE_WITH_TIMEOUT(model()->historyCount(), 14, 5000);
        QQuickItem *grid = nullptr;
        QTRY_VERIFY((grid = item("historyGrid")));
        const qreal width = windowWidth - 72;
        QTRY_COMPARE(grid->width(), width);
        // The rule, worked out here on its own.
        const int expected = std::max(1, int(std::floor((width + 16) / (270 + 16))));
        // Checks the table's count against the rule; the measurements below then use `columns`.
        QCOMPARE(expected, columns);
        // At 1360 the cards share 1288 - 48 evenly, 310 each, and `left` is 0. At 560 the single
        // card stops at 340 of 488, which leaves 74 on each side.
        const qreal cardWidth = std::clamp((width - (columns - 1) * 16) / columns, 270.0, 340.0);
        const qreal left = (width - (columns * cardWidth + (columns - 1) * 16)) / 2;

        QTRY_VERIFY(item("historyCard0"));
        QQuickItem *first = item("historyCard0");
        // Waits for the layout to settle, as the positions below are read once without a retry.
        QTRY_COMPARE(first->width(), cardWidth);
        // Taken from the first card, so the check doesn't depend on where in the grid the cards
        // begin.
        const qreal top = first->mapToItem(grid, QPointF(0, 0)).y();
        for (int c = 0; c < columns; ++c) {
            QQuickItem *card = item(QStringLiteral("historyCard%1").arg(c));
            QVERIFY2(card, qPrintable(QStringLiteral("no card %1").arg(c)));
            const QPointF at = card->mapToItem(grid, QPointF(0, 0));
            QCOMPARE(at.y(), top);
            QCOMPARE(at.x(), left + c * (cardWidth + 16));
            QCOMPARE(card->width(), cardWidth);
            // The small tolerance absorbs rounding when the width doesn't divide evenly, as with 6
            // columns of about 294.67.
            QVERIFY(at.x() + card->width() <= width + 0.01);
        }
        // Indexes start at 0, so card `columns` is the first that no longer fits in the top row.
        QQuickItem *nextRow = item(QStringLiteral("historyCard%1").arg(columns));
        QVERIFY(nextRow);
        const QPointF below = nextRow->mapToItem(grid, QPointF(0, 0));
        QCOMPARE(below.x(), left);
        QCOMPARE(below.y(), top + 80 + 16);

        if (windowWidth == 1360) {
            const QString dir = QStringLiteral(QUORLIN_BINARY_DIR "/test-artifacts");
            QDir().mkpath(dir);
            m_view->grabWindow().save(dir + "/profile-history-grid.png");
        }
    }
};

QUORLIN_GUI_TEST_MAIN(TestProfileLayout)
#include "tst_profile_layout.moc"
