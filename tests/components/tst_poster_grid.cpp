#include "ApiModels.h"
#include "ComponentScene.h"
#include "GuiTest.h"
#include "ImageCacheManager.h"
#include "QuorlinMetrics.h"
#include "RecordListModel.h"

#include <QSet>

#include <algorithm>
#include <cmath>

// The shared poster grid in a real window: columns from the metrics, centred cards, cards
// built only for the rows in view, and a hovered card above its neighbours.
class TestPosterGrid : public QObject
{
    Q_OBJECT

    static QList<FilmCard> films(int n)
    {
        QList<FilmCard> out;
        for (int i = 0; i < n; ++i) {
            FilmCard f;
            f.id = i + 1;
            f.title = QStringLiteral("片%1").arg(i);
            f.year = QStringLiteral("2024");
            out << f;
        }
        return out;
    }

    // Delegates hang in the item tree only (not among the view's QObject children).
    static void collect(QQuickItem *item, QList<QQuickItem *> &out)
    {
        if (item->objectName().startsWith(QLatin1String("posterCard")) && item->isVisible())
            out << item;
        for (QQuickItem *child : item->childItems())
            collect(child, out);
    }
    static QList<QQuickItem *> builtCards(QQuickItem *grid)
    {
        QList<QQuickItem *> out;
        collect(grid, out);
        return out;
    }
    // The number of cards a grid or a sideways row holds.
    static int countOf(QQuickItem *view)
    {
        QQuickItem *list = view->property("list").value<QQuickItem *>();
        return (list ? list : view)->property("count").toInt();
    }
    static QQuickItem *card(QQuickItem *grid, int index)
    {
        for (QQuickItem *c : builtCards(grid))
            if (c->objectName() == QStringLiteral("posterCard%1").arg(index))
                return c;
        return nullptr;
    }

    // Loads a grid filling a window of `size`, over `count` films.
    static QQuickItem *loadGrid(ComponentScene &s, RecordList<FilmCard> &model, QSize size, int count)
    {
        model.setRecords(films(count));
        if (!s.load("MacPosterGrid { objectName: 'grid'; anchors.fill: parent }", size))
            return nullptr;
        auto *grid = s.find("grid");
        if (grid)
            grid->setProperty("model", QVariant::fromValue<QObject *>(&model));
        return grid;
    }

private slots:
    void initTestCase()
    {
        ImageCacheManager::setSharedDiskCacheDirectory(QStringLiteral(QUORLIN_TEST_TMP "/poster-grid-images"));
    }

    void columnsComeFromTheMetrics_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow: one column") << 300;
        QTest::newRow("two columns") << 420;
        QTest::newRow("exactly three minimum columns and the room") << 3 * 166 + 2 * 18 + 19;
        QTest::newRow("one pixel short of three") << 3 * 166 + 2 * 18 + 18;
        QTest::newRow("window width") << 1024;
        QTest::newRow("wide") << 1360;
    }
    void columnsComeFromTheMetrics()
    {
        QFETCH(int, width);
        RecordList<FilmCard> model; // outlives the window that shows it
        ComponentScene s;
        auto *grid = loadGrid(s, model, QSize(width, 700), 40);
        QVERIFY(grid);
        const qreal usable = width - 2 * (QuorlinMetrics::posterGridSpacing() / 2 + 0.5);
        const int columns = QuorlinMetrics::posterGridColumnCount(usable);
        const qreal columnWidth = QuorlinMetrics::posterGridColumnWidth(usable);
        QCOMPARE(grid->property("columns").toInt(), columns);
        QTRY_VERIFY_WITH_TIMEOUT(!builtCards(grid).isEmpty(), 3000);

        // The first row as laid out: that many cards, each a column wide, 18 apart, centred.
        const QList<QQuickItem *> cards = builtCards(grid);
        auto at = [grid](QQuickItem *card) { return card->mapToItem(grid, QPointF(0, 0)); };
        qreal firstY = at(cards.first()).y();
        for (QQuickItem *card : cards)
            firstY = std::min(firstY, at(card).y());
        QList<qreal> xs;
        for (QQuickItem *card : cards) {
            QCOMPARE(card->width(), columnWidth);
            if (at(card).y() == firstY)
                xs << at(card).x();
        }
        std::sort(xs.begin(), xs.end());
        QCOMPARE(xs.size(), columns);
        for (int i = 1; i < xs.size(); ++i)
            QVERIFY2(std::abs(xs[i] - xs[i - 1] - columnWidth - 18) < 0.01, qPrintable(QString::number(xs[i] - xs[i - 1])));
        const qreal left = xs.first();
        const qreal right = width - (xs.last() + columnWidth);
        QVERIFY2(std::abs(left - right) <= 1.0, qPrintable(QStringLiteral("%1 vs %2").arg(left).arg(right)));
        QVERIFY(left >= 2.5); // room for a card's sideways growth
    }

    // Only the rows in and near the view have cards; scrolling builds the others on the way.
    void buildsOnlyWhatIsOnScreen()
    {
        RecordList<FilmCard> model; // outlives the window that shows it
        ComponentScene s;
        auto *grid = loadGrid(s, model, QSize(900, 600), 400);
        QVERIFY(grid);
        QTRY_VERIFY_WITH_TIMEOUT(!builtCards(grid).isEmpty(), 3000);
        const int columns = grid->property("columns").toInt();
        const qreal rowHeight = grid->property("cellHeight").toReal();
        const int rowsInView = int(std::ceil(600 / rowHeight)) + 1;
        QVERIFY2(builtCards(grid).size() <= rowsInView * columns,
                 qPrintable(QString::number(builtCards(grid).size())));
        QVERIFY(!card(grid, 399));

        grid->setProperty("contentY", grid->property("contentHeight").toReal());
        QMetaObject::invokeMethod(grid, "returnToBounds");
        QTRY_VERIFY_WITH_TIMEOUT(card(grid, 399), 3000);
        QVERIFY(builtCards(grid).size() <= rowsInView * columns);
        const auto texts = card(grid, 399)->findChild<QQuickItem *>("title");
        QCOMPARE(texts->property("text").toString(), QStringLiteral("片399"));

        // A changed record reaches its card.
        FilmCard renamed = model.at(399);
        renamed.title = QStringLiteral("新名");
        model.replaceAt(399, renamed);
        QCOMPARE(card(grid, 399)->findChild<QQuickItem *>("title")->property("text").toString(),
                 QStringLiteral("新名"));
    }

    // A hovered card is drawn above its neighbours, and the first row has room above it for
    // the card's growth; a click hands the card's film out.
    void hoverAndClick()
    {
        RecordList<FilmCard> model; // outlives the window that shows it
        ComponentScene s;
        auto *grid = loadGrid(s, model, QSize(900, 600), 12);
        QVERIFY(grid);
        QQuickItem *first = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((first = card(grid, 0)) != nullptr, 3000);
        QQuickItem *second = card(grid, 1);
        QVERIFY(second);
        QSignalSpy taps(grid, SIGNAL(filmTapped(QVariant, int)));
        s.moveTo(QPoint(890, 590));
        s.hover(first);
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(first->scale() - 1.028) < 1e-6, 2000);
        QVERIFY(first->z() > second->z());
        const QRectF grown = first->mapRectToItem(grid, QRectF(0, 0, first->width(), first->height()));
        QVERIFY2(grown.top() >= 0, qPrintable(QString::number(grown.top())));
        QVERIFY(grown.left() >= 0);
        s.screenshot(QStringLiteral("poster-grid-hovered"));
        s.click(first);
        QCOMPARE(taps.size(), 1);
        QCOMPARE(taps.first().at(0).value<FilmCard>(), model.at(0));
        QCOMPARE(taps.first().at(1).toInt(), 0);
    }

    // A card is hovered only while the pointer is over it: cards the grid or a sideways row
    // takes back while hovered (their list emptied, as a screen does while it loads) and hands
    // out again later, with the pointer gone meanwhile, come back at rest. A card the pointer
    // still lies on shows its hover again as soon as the pointer moves.
    void recycledCardsForgetTheHover_data()
    {
        QTest::addColumn<QByteArray>("scene");
        QTest::newRow("grid") << QByteArray("MacPosterGrid { objectName: 'view'; anchors.fill: parent }");
        QTest::newRow("sideways row")
            << QByteArray("MacHorizontalRow { objectName: 'view'; width: parent.width; "
                          "cardHeight: QuorlinMetrics.posterRowCardHeight; "
                          "delegate: MacPosterCard { required property var record; required property int index; film: record; "
                          "objectName: 'posterCard' + index; width: QuorlinMetrics.posterRowCardWidth } }");
    }
    void recycledCardsForgetTheHover()
    {
        QFETCH(QByteArray, scene);
        RecordList<FilmCard> model; // outlives the window that shows it
        model.setRecords(films(12));
        ComponentScene s;
        QVERIFY(s.load(scene, QSize(900, 700)));
        QQuickItem *view = s.find("view");
        QVERIFY(view);
        view->setProperty("model", QVariant::fromValue<QObject *>(&model));
        QQuickItem *first = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((first = card(view, 0)) != nullptr, 3000);
        s.moveTo(QPoint(890, 690));
        s.hover(first);
        QTRY_VERIFY(first->property("isHovered").toBool());
        const QPoint onFirst = first->mapToScene(QPointF(first->width() / 2, first->height() / 2)).toPoint();

        // Hidden under the pointer (a screen showing its loading view), then the pointer
        // leaves, then the view is shown again.
        view->setVisible(false);
        s.moveTo(QPoint(890, 690));
        view->setVisible(true);
        QTRY_VERIFY(std::abs(first->scale() - 1.0) < 1e-6);
        QVERIFY(!first->property("isHovered").toBool());
        s.hover(first);
        QTRY_VERIFY(first->property("isHovered").toBool());

        // Emptied under the pointer, then the pointer leaves, then the list is back.
        model.setRecords({});
        QTRY_COMPARE(countOf(view), 0);
        s.moveTo(QPoint(890, 690));
        model.setRecords(films(12));
        QTRY_VERIFY_WITH_TIMEOUT((first = card(view, 0)) != nullptr, 3000);
        QTRY_VERIFY(std::abs(first->scale() - 1.0) < 1e-6);
        for (QQuickItem *c : builtCards(view))
            QVERIFY2(!c->property("isHovered").toBool(), qPrintable(c->objectName()));
        QTRY_COMPARE(first->property("hoverAmount").toReal(), 0.0);
        s.screenshot(QStringLiteral("poster-recycled-") + QTest::currentDataTag());

        // A new list of another length under a pointer at rest on the fourth card: the card
        // taken back from under it may come back anywhere; only a card under the pointer may
        // look hovered, and none once the pointer has gone.
        QQuickItem *fourth = card(view, 3);
        QVERIFY(fourth);
        s.hover(fourth);
        QTRY_VERIFY(fourth->property("isHovered").toBool());
        const QPoint onFourth = fourth->mapToScene(QPointF(fourth->width() / 2, fourth->height() / 2)).toPoint();
        for (int round = 0; round < 3; ++round) {
            model.setRecords(films(round % 2 ? 12 : 9));
            QTRY_VERIFY_WITH_TIMEOUT(card(view, 0) && countOf(view) == (round % 2 ? 12 : 9), 3000);
            QSignalSpy frame(s.window.get(), &QQuickWindow::frameSwapped);
            s.window->update();
            frame.wait(500);
            for (QQuickItem *c : builtCards(view)) {
                const QRectF at = c->mapRectToScene(QRectF(0, 0, c->width(), c->height()));
                if (!at.contains(onFourth))
                    QTRY_VERIFY2(!c->property("isHovered").toBool(), qPrintable(c->objectName()));
            }
        }
        s.moveTo(QPoint(890, 690));
        for (QQuickItem *c : builtCards(view))
            QTRY_VERIFY2(!c->property("isHovered").toBool(), qPrintable(c->objectName()));

        // Emptied and refilled with the pointer on the first card all along.
        s.hover(first);
        QTRY_VERIFY(first->property("isHovered").toBool());
        model.setRecords({});
        QTRY_COMPARE(countOf(view), 0);
        model.setRecords(films(12));
        QTRY_VERIFY_WITH_TIMEOUT((first = card(view, 0)) != nullptr, 3000);
        QTest::mouseMove(s.window.get(), onFirst + QPoint(3, 3));
        QTRY_VERIFY(first->property("isHovered").toBool());
        s.moveTo(QPoint(890, 690));
        QTRY_VERIFY(!first->property("isHovered").toBool());
    }
};

QUORLIN_GUI_TEST_MAIN(TestPosterGrid)
#include "tst_poster_grid.moc"
