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
};

QUORLIN_GUI_TEST_MAIN(TestPosterGrid)
#include "tst_poster_grid.moc"
