/*
 * Loads a small QML scene into a real window, finds its parts by object name, sends pointer and
 * key events, and compares properties or grabbed pixels with the values of QuorlinColors and
 * QuorlinMetrics. Tests with a partner ending in _data run once per row, with a new scene for
 * each. The pointer and the shared count of hand cursors outlive a scene, so hover tests first
 * move the pointer to an empty spot. Eased values are waited for with the QTRY macros, while a
 * plain comparison right after a change means that it must show at once. Screenshots are kept for
 * people to look at and are not compared.
 */
#include "ComponentScene.h"
#include "GuiTest.h"
#include "PointerCursorTracker.h"
#include "QuickTestSupport.h"
#include "QuorlinColors.h"
#include "QuorlinMetrics.h"
#include "ApiModels.h"
#include "ImageCacheManager.h"
#include "SymbolIcon.h"

#include <QAccessible>
#include <QFile>
#include <QSignalSpy>

// The shared components drawn in a real window: sizes, texts, clicks and hover looks.
class TestComponents : public QObject
{
    Q_OBJECT

    static QColor colorOf(QObject *o, const char *prop = "color")
    {
        // A property that does not exist gives an invalid colour instead of an error, so a
        // misspelt name shows up only in the comparison that follows.
        return o->property(prop).value<QColor>();
    }
    static bool sameColor(const QColor &a, const QColor &b)
    {
        // 0.01 per channel is about two and a half steps of 255: a difference of 2 passes as
        // rounding, a difference of 3 does not. Alpha counts too, which tells apart rims that
        // differ just in how far they show through.
        return qAbs(a.redF() - b.redF()) < 0.01 && qAbs(a.greenF() - b.greenF()) < 0.01
            && qAbs(a.blueF() - b.blueF()) < 0.01 && qAbs(a.alphaF() - b.alphaF()) < 0.01;
    }
    // The tracker is shared by the whole process, so a count of 1 belongs to the item under test
    // only if the count was 0 before. That is why tests wait for 0 first.
    static qint64 handHolders() { return PointerCursorTracker::shared()->activeCount(); }

    // Every symbol of the icon set drawn once in a real window, in white on the dark surface.
    // The picture is kept as a contact sheet to look at; `cell` gives the 48 × 48 square of
    // one symbol in it.
    struct SymbolSheet
    {
        QImage image;
        QStringList names;
        // The symbol is centred in its cell, (110 - 48) / 2 = 31, and ends at 6 + 48 = 54, above
        // the name drawn from y = 60. The scene is built from these same numbers, so the drawing
        // and the cutting out stay in step. They are window points and match the picture's pixels
        // at a device pixel ratio of 1.
        static constexpr int columns = 8, cellW = 110, cellH = 84, icon = 48, iconX = 31, iconY = 6;
        QImage cell(const QString &name) const
        {
            // The place in `names` is the place in the grid, so the list must keep the order it
            // had when the sheet was drawn. Index 10 lies in column 2 of row 1, and its square
            // starts at (2 * 110 + 31, 84 + 6) = (251, 90). An unknown name gives a null image.
            const int i = names.indexOf(name);
            if (i < 0)
                return {};
            return image.copy((i % columns) * cellW + iconX, (i / columns) * cellH + iconY, icon, icon);
        }
        // Whether the symbol puts ink at a point of its 16 × 16 drawing grid.
        bool inkAt(const QString &name, QPointF p) const
        {
            // One grid unit is 48 / 16 = 3 pixels, so the point (5.5, 8) reads pixel (16, 24). The
            // symbol is white on a dark ground, which makes lightness above half the sign of ink.
            // Coordinates must stay below 16, or the pixel lies outside the cell.
            return cell(name).pixelColor(int(p.x() * icon / 16.0), int(p.y() * icon / 16.0)).lightness() > 128;
        }
    };
    static bool drawSymbolSheet(SymbolSheet &sheet)
    {
        // The list comes from the icon folder and not from a fixed table, so a new icon gets onto
        // the sheet without a change here.
        sheet.names = QDir(QStringLiteral(":/Quorlin/resources/icons")).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
        for (QString &n : sheet.names)
            n.chop(4);
        // Becomes the text of a JavaScript array for the Repeater. The comma after the last name
        // is harmless there, since it adds no element. The names go in unescaped and so must not
        // contain a quote.
        QByteArray model;
        for (const QString &n : sheet.names)
            model += "'" + n.toLatin1() + "',";
        // Division rounded up: 8 symbols need (8 + 7) / 8 = 1 row, 9 need 16 / 8 = 2. Rounded
        // down, the window would cut off the last, partly filled row.
        const int rows = (int(sheet.names.size()) + SymbolSheet::columns - 1) / SymbolSheet::columns;
        ComponentScene s;
        // The grid has no spacing and each item is exactly one cell in size; otherwise the
        // positions that cell() computes would drift further from the drawing with every column
        // and row.
        const QByteArray body = "Grid { columns: " + QByteArray::number(SymbolSheet::columns) + "\n"
            "Repeater { model: [" + model + "]\n"
            "  Item { width: " + QByteArray::number(SymbolSheet::cellW) + "; height: " + QByteArray::number(SymbolSheet::cellH) + "\n"
            "    SymbolIcon { x: " + QByteArray::number(SymbolSheet::iconX) + "; y: " + QByteArray::number(SymbolSheet::iconY)
            + "; name: modelData; size: " + QByteArray::number(SymbolSheet::icon) + "; color: 'white' }\n"
            "    Text { y: 60; width: parent.width; horizontalAlignment: Text.AlignHCenter; elide: Text.ElideMiddle\n"
            "           text: modelData; font.pixelSize: 10; color: QuorlinColors.textSecondary } } } }";
        if (!s.load(body, QSize(SymbolSheet::columns * SymbolSheet::cellW, rows * SymbolSheet::cellH)))
            return false;
        // An exposed window does not promise that the symbols are painted already, so they get a
        // moment before the picture is taken.
        QTest::qWait(200);
        sheet.image = s.window->grabWindow();
        s.screenshot(QStringLiteral("symbol-contact-sheet"));
        // An empty icon folder counts as a failure too, so a resource that was not built in is
        // reported here and not by the probes later on.
        return !sheet.image.isNull() && sheet.names.size() > 0;
    }

private slots:
    void initTestCase()
    {
        // Done before the first scene exists, so that images which the components load are cached
        // in the test's own folder.
        ImageCacheManager::setSharedDiskCacheDirectory(QStringLiteral(QUORLIN_TEST_TMP "/components-images"));
    }

    void everySymbolTheScreensNameExists()
    {
        // The symbol names the screens, top bar and player ask for.
        const QStringList names = {
            "arrow.clockwise", "arrow.counterclockwise", "arrow.down.circle.fill",
            "arrow.right.circle.fill", "arrow.triangle.2.circlepath",
            "arrow.up.left.and.arrow.down.right", "backward.end.fill", "forward.end.fill",
            "checkmark", "chevron.down", "chevron.left", "exclamationmark.triangle.fill", "film",
            "film.stack", "gauge.with.needle", "gearshape", "globe", "hd.circle", "heart",
            "heart.fill", "info.circle", "list.bullet", "magnifyingglass", "pause.fill",
            "play.fill", "person", "person.fill", "person.crop.circle.fill", "pip.enter",
            "rectangle.portrait.and.arrow.right", "sparkles", "speaker.slash.fill",
            "speaker.wave.2.fill", "trash", "trash.slash", "wifi.exclamationmark", "xmark",
            "xmark.circle.fill"};
        for (const QString &n : names)
            QVERIFY2(SymbolIcon::hasSymbol(n), qPrintable(n));
        // Names that must be refused. Without them, a hasSymbol() that says yes to everything
        // would pass the loop above.
        QVERIFY(!SymbolIcon::hasSymbol(QStringLiteral("no.such.symbol")));
        QVERIFY(!SymbolIcon::hasSymbol(QString()));
    }

    void symbolsDrawWhatTheyName()
    {
        SymbolSheet sheet;
        QVERIFY(drawSymbolSheet(sheet));
        // Points of the 16 × 16 grid with ink (true) or without (false) in a faithful drawing.
        struct Probe { const char *name; QPointF at; bool ink; const char *why; };
        // Points with ink and points without are paired where the shape allows it. For
        // chevron.left, (5.5, 8) must be white, which an empty drawing fails, and (10, 8) must be
        // dark, which a filled triangle fails. Moving a symbol within its grid can therefore break
        // a probe although the shape is still right.
        const Probe probes[] = {
            {"chevron.left", {5.5, 8}, true, "the chevron's point"},
            {"chevron.left", {10, 8}, false, "a chevron is open, not a filled triangle"},
            {"chevron.right", {10.5, 8}, true, "the chevron's point"},
            {"chevron.right", {6, 8}, false, "a chevron is open, not a filled triangle"},
            {"chevron.up", {8, 5.5}, true, "the chevron's point"},
            {"chevron.up", {8, 10}, false, "a chevron is open, not a filled triangle"},
            {"chevron.down", {8, 10.5}, true, "the chevron's point"},
            {"chevron.down", {8, 6}, false, "a chevron is open, not a filled triangle"},
            {"person", {8, 1.5}, true, "the head's outline"},
            {"person", {8, 4.25}, false, "the outline person is hollow"},
            {"person", {8, 11.5}, false, "the outline person is hollow"},
            {"person.fill", {8, 4}, true, "a filled head"},
            {"person.fill", {8, 11.5}, true, "filled shoulders"},
            {"person.crop.circle.fill", {1, 8}, true, "the disc around the person"},
            {"person.crop.circle.fill", {8, 1.6}, true, "the disc above the head"},
            {"person.crop.circle.fill", {8, 5.9}, false, "the head is cut out of the disc"},
            {"globe", {1.75, 8}, true, "the globe's rim"},
            {"globe", {8, 8}, true, "meridian and equator cross in the middle"},
            {"globe", {4, 5}, false, "open between rim and meridian"},
            {"arrow.right.circle.fill", {1, 8}, true, "the circle's left edge"},
            {"arrow.right.circle.fill", {8, 14.5}, true, "the circle's bottom"},
            {"arrow.right.circle.fill", {6, 8}, false, "the arrow's shaft is cut out"},
            {"arrow.down.circle.fill", {8, 1}, true, "the circle's top"},
            {"arrow.down.circle.fill", {1.5, 8}, true, "the circle's left edge"},
            {"arrow.down.circle.fill", {8, 6}, false, "the arrow's shaft is cut out"},
            {"sparkles", {6, 9.6}, true, "the large star"},
            {"sparkles", {12.4, 3.6}, true, "the upper small star"},
            {"sparkles", {13.2, 12.6}, true, "the lower small star"},
            {"sparkles", {10.5, 6.5}, false, "the stars stand apart"},
            {"trash.slash", {14, 14}, true, "the slash's end"},
            {"xmark.circle.fill", {1, 8}, true, "the circle's left edge"},
            {"xmark.circle.fill", {8, 8}, false, "the cross is cut out of the disc"},
            {"wifi.exclamationmark", {6.5, 13.6}, true, "the wave's source"},
            {"wifi.exclamationmark", {14, 7}, true, "the exclamation mark"},
        };
        for (const Probe &p : probes)
            QVERIFY2(sheet.inkAt(QString::fromLatin1(p.name), p.at) == p.ink,
                     qPrintable(QStringLiteral("%1 at (%2, %3): %4").arg(QLatin1String(p.name)).arg(p.at.x()).arg(p.at.y()).arg(QLatin1String(p.why))));

        // Symbols that stand for different things must not share a drawing (logged in and out
        // differ by more than colour).
        const std::pair<const char *, const char *> pairs[] = {
            {"person", "person.fill"}, {"person", "person.crop.circle.fill"},
            {"person.fill", "person.crop.circle.fill"}, {"trash", "trash.slash"},
            {"chevron.right", "arrow.right.circle.fill"}, {"chevron.down", "arrow.down.circle.fill"},
            {"chevron.left", "backward.end.fill"}, {"chevron.right", "play.fill"},
            {"arrow.right.circle.fill", "arrow.down.circle.fill"}, {"xmark", "xmark.circle.fill"},
        };
        // Compares two cells pixel by pixel. A pixel counts when its lightness differs by more
        // than 96 of 255, which leaves out weak differences along smoothed edges. More than a
        // twentieth of the cell must differ: 48 * 48 / 20 is 115 in whole numbers, so at least 116
        // pixels.
        for (const auto &[a, b] : pairs) {
            const QImage ia = sheet.cell(QString::fromLatin1(a)), ib = sheet.cell(QString::fromLatin1(b));
            // A name missing from the sheet gives a null image; it is caught here, before sizes
            // and pixels are read from it.
            QVERIFY(!ia.isNull() && !ib.isNull());
            int differing = 0;
            for (int y = 0; y < ia.height(); ++y)
                for (int x = 0; x < ia.width(); ++x)
                    differing += qAbs(ia.pixelColor(x, y).lightness() - ib.pixelColor(x, y).lightness()) > 96;
            QVERIFY2(differing > ia.width() * ia.height() / 20, qPrintable(QStringLiteral("%1 / %2").arg(QLatin1String(a), QLatin1String(b))));
        }
    }

    void symbolIsTintedInItsColour()
    {
        ComponentScene s;
        QVERIFY(s.load(R"(
            SymbolIcon { objectName: "icon"; x: 10; y: 10; name: "play.fill"; size: 40; color: "#FF0000" }
        )", QSize(80, 80)));
        auto *icon = s.find<SymbolIcon>("icon");
        QVERIFY(icon);
        QVERIFY(icon->valid());
        QCOMPARE(icon->implicitWidth(), 40.0);
        QImage img;
        // The window is grabbed again on each try until the symbol is there. `img` keeps the last
        // grab, so the colour checked below comes from the very picture that passed. The point
        // (28, 30) lies 18 and 20 inside the 40-point symbol, in the body of the triangle.
        QTRY_VERIFY_WITH_TIMEOUT((img = s.window->grabWindow()).pixelColor(28, 30).red() > 200, 3000);
        const QColor mid = img.pixelColor(28, 30);
        // Red alone proves little, since an untinted white symbol has it too. Low green and blue
        // show that the tint was applied.
        QVERIFY2(mid.green() < 40 && mid.blue() < 40, qPrintable(mid.name()));
        s.screenshot(QStringLiteral("symbol-icon"));
    }

    void goldButton()
    {
        ComponentScene s;
        QVERIFY(s.load(R"(
            Column {
                x: 40; y: 40; spacing: 20
                MacGoldButton { objectName: "play"; title: "立即播放"; systemImage: "play.fill" }
                MacGoldButton { objectName: "off"; title: "重试"; disabled: true }
            }
        )"));
        auto *play = s.find("play");
        auto *off = s.find("off");
        QVERIFY(play && off);
        auto *label = play->findChild<QQuickItem *>("label");
        auto *symbol = play->findChild<QQuickItem *>("symbol");
        QCOMPARE(label->property("text").toString(), QStringLiteral("立即播放"));
        QCOMPARE(label->property("font").value<QFont>().pixelSize(), 14);
        QVERIFY(sameColor(colorOf(label), QuorlinColors::goldOnSurface()));
        QVERIFY(symbol->isVisible());
        // The symbol item exists in a button without an image as well and is merely hidden, so it
        // can be found here and must be tested for visibility.
        QVERIFY(!off->findChild<QQuickItem *>("symbol")->isVisible());
        // 18 left and right, 10 above and below, 6 between symbol and title.
        QCOMPARE(play->width(), symbol->width() + 6 + label->width() + 36);
        // The taller of symbol and title sets the height, so swapping the font or the icon size
        // does not break this check.
        QCOMPARE(play->height(), std::max(symbol->height(), label->height()) + 20);
        QCOMPARE(play->opacity(), 1.0);
        QCOMPARE(off->opacity(), 0.55);

        QSignalSpy playClicks(play, SIGNAL(clicked()));
        QSignalSpy offClicks(off, SIGNAL(clicked()));
        // The second button is switched off through its own `disabled` property and not through
        // the item's `enabled`. It still gets the pointer, as the hover part below relies on, and
        // has to drop the click itself.
        s.click(play);
        s.click(off);
        QCOMPARE(playClicks.size(), 1);
        QCOMPARE(offClicks.size(), 0);

        // The clicks have left the pointer on a button. Moving it away and waiting for 0 gives a
        // known start, so the 1 below can only come from the entry into `play`.
        s.moveTo(QPoint(600, 500));
        QTRY_COMPARE_WITH_TIMEOUT(handHolders(), 0, 2000);
        s.hover(play);
        QTRY_VERIFY_WITH_TIMEOUT(play->property("isHovered").toBool(), 2000);
        QCOMPARE(handHolders(), 1);
        // hoverAmount eases up to 1, and the fill's brightness is 0.06 in the full hover look.
        // Read before the end, the brightness would be some value in between.
        QTRY_COMPARE_WITH_TIMEOUT(play->property("hoverAmount").toReal(), 1.0, 2000);
        auto *fill = play->findChild<QObject *>("goldFill");
        QVERIFY(qAbs(fill->property("brightness").toReal() - 0.06) < 1e-6);
        s.screenshot(QStringLiteral("gold-buttons-hovered"));

        // A disabled button still follows the pointer but takes no hand cursor.
        s.hover(off);
        QTRY_VERIFY_WITH_TIMEOUT(off->property("isHovered").toBool(), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(handHolders(), 0, 2000);
        // Enabling it under the pointer gives the hand only at the next entry.
        off->setProperty("disabled", false);
        QCOMPARE(handHolders(), 0);
        s.moveTo(QPoint(600, 500));
        s.hover(off);
        QTRY_COMPARE_WITH_TIMEOUT(handHolders(), 1, 2000);
        // Leaves the tracker without a holder, so the count does not carry over into the next
        // test.
        s.moveTo(QPoint(600, 500));
        QTRY_COMPARE_WITH_TIMEOUT(handHolders(), 0, 2000);
    }

    void outlineButtonLooks_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("dock");
        QTest::addColumn<bool>("goldRim");
        QTest::addColumn<bool>("goldText");
        QTest::addColumn<int>("padX");
        QTest::addColumn<int>("padY");
        // What the rows say together: gold rim and gold text come with hover or `active`, the dock
        // look comes with `active` alone, and the padding depends on `compact` and nothing else,
        // 16 and 10 or else 12 and 7.
        QTest::newRow("plain") << false << false << false << false << false << false << 16 << 10;
        QTest::newRow("plain hovered") << false << false << true << false << true << true << 16 << 10;
        QTest::newRow("active") << true << false << false << true << true << true << 16 << 10;
        QTest::newRow("compact") << false << true << false << false << false << false << 12 << 7;
        QTest::newRow("active compact hovered") << true << true << true << true << true << true << 12 << 7;
    }
    void outlineButtonLooks()
    {
        QFETCH(bool, active);
        QFETCH(bool, compact);
        QFETCH(bool, hovered);
        QFETCH(bool, dock);
        QFETCH(bool, goldRim);
        QFETCH(bool, goldText);
        QFETCH(int, padX);
        QFETCH(int, padY);
        ComponentScene s;
        QVERIFY(s.load(QByteArray(R"(
            MacOutlineButton { objectName: "b"; x: 40; y: 40; title: "查看详情"; systemImage: "info.circle"
                               active: )") + (active ? "true" : "false") + "; compact: "
                       + (compact ? "true" : "false") + " }"));
        auto *b = s.find("b");
        QVERIFY(b);
        // The pointer may still rest where the row before left it, which can be right on the new
        // button. Moving it off first makes the rows without hover mean what they say.
        s.moveTo(QPoint(600, 500));
        if (hovered)
            s.hover(b);
        QTRY_COMPARE_WITH_TIMEOUT(b->property("isHovered").toBool(), hovered, 2000);
        auto *glass = b->findChild<QQuickItem *>("glass");
        auto *label = b->findChild<QQuickItem *>("label");
        auto *symbol = b->findChild<QQuickItem *>("symbol");
        QCOMPARE(glass->property("dockStyle").toBool(), dock);
        // goldRim is a switch and not an eased value, so it is read without waiting; the label's
        // colour below fades and gets up to two seconds.
        QCOMPARE(glass->property("goldRim").toBool(), goldRim);
        const QColor want = goldText ? QuorlinColors::goldLight() : QuorlinColors::textPrimary();
        QTRY_VERIFY_WITH_TIMEOUT(sameColor(colorOf(label), want), 2000);
        QCOMPARE(label->property("font").value<QFont>().pixelSize(), compact ? 13 : 14);
        QCOMPARE(b->width(), symbol->width() + 6 + label->width() + 2 * padX);
        QCOMPARE(b->height(), std::max(symbol->height(), label->height()) + 2 * padY);
        // The row's name becomes part of the file name with its spaces replaced, so "plain
        // hovered" is saved as outline-button-plain-hovered and the rows do not overwrite each
        // other.
        s.screenshot(QStringLiteral("outline-button-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
    }

    // Hover looks ease in (the rim and the text move through in-between values); a change of
    // `active` shows in the very next frame.
    void hoverLooksEaseAndActiveShowsAtOnce()
    {
        ComponentScene s;
        QVERIFY(s.load("Row { x: 40; y: 40; spacing: 30\n"
                       " MacOutlineButton { objectName: 'b'; title: '全部记录' }\n"
                       " MacPosterCard { objectName: 'card'; width: 170; film: ({ title: '第一部' }) } }"));
        auto *b = s.find("b");
        auto *card = s.find("card");
        QVERIFY(b && card);
        auto *rim = b->findChild<QObject *>("glassRim");
        auto *label = b->findChild<QQuickItem *>("label");
        auto *title = card->findChild<QQuickItem *>("title");
        s.moveTo(QPoint(800, 560));
        QTRY_VERIFY(!b->property("isHovered").toBool());

        // `active` with the pointer away: gold at once, and plain again at once.
        b->setProperty("active", true);
        // Read right after the property is set, with no event handled in between. An animated rim
        // would still stand at 0.75 here, so do not put a wait before this line or turn it into a
        // QTRY.
        QCOMPARE(rim->property("borderWidth").toReal(), 1.15);
        QVERIFY(sameColor(colorOf(label), QuorlinColors::goldLight()));
        b->setProperty("active", false);
        QCOMPARE(rim->property("borderWidth").toReal(), 0.75);
        QVERIFY(sameColor(colorOf(label), QuorlinColors::textPrimary()));

        // The pointer comes in: the looks start from the rest look and get to the hover look.
        s.hover(b);
        QVERIFY(b->property("isHovered").toBool());
        // 1.14 lies just under the final 1.15, so any value still on its way passes. This and the
        // next check hold only shortly after the pointer came in: a wait or other slow work before
        // them would let the easing finish.
        QVERIFY(rim->property("borderWidth").toReal() < 1.14);
        QVERIFY(!sameColor(colorOf(label), QuorlinColors::goldLight()));
        QTRY_COMPARE_WITH_TIMEOUT(rim->property("borderWidth").toReal(), 1.15, 2000);
        QTRY_VERIFY_WITH_TIMEOUT(sameColor(colorOf(label), QuorlinColors::goldLight()), 2000);

        s.hover(card);
        QVERIFY(card->property("isHovered").toBool());
        QVERIFY(!sameColor(colorOf(title), QuorlinColors::goldLight()));
        QTRY_VERIFY_WITH_TIMEOUT(sameColor(colorOf(title), QuorlinColors::goldLight()), 2000);
        // Leaving eases back the same way.
        s.moveTo(QPoint(800, 560));
        // Again read straight after the move: the title must not have jumped back to its rest
        // colour. The rim of the button, left earlier when the pointer went to the card, is waited
        // for last.
        QVERIFY(!sameColor(colorOf(title), QuorlinColors::textPrimary()));
        QTRY_VERIFY_WITH_TIMEOUT(sameColor(colorOf(title), QuorlinColors::textPrimary()), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(rim->property("borderWidth").toReal(), 0.75, 2000);
    }

    // Assistive tools see each clickable component as a button named by its text (a chip also
    // says whether it is the current choice), and can press it.
    void accessibleRolesAndNames_data()
    {
        // Each row gives the component as QML source and then what assistive tools must report.
        // The disabled gold button keeps its role, name and press action; only pressEmits differs,
        // since pressing it must have no effect.
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("pressEmits");
        QTest::newRow("gold button") << QByteArray("MacGoldButton { title: '立即播放'; systemImage: 'play.fill' }")
                                     << "立即播放" << false << false << true;
        QTest::newRow("disabled gold button") << QByteArray("MacGoldButton { title: '重试'; disabled: true }")
                                              << "重试" << false << false << false;
        QTest::newRow("outline button") << QByteArray("MacOutlineButton { title: '查看详情' }")
                                        << "查看详情" << false << false << true;
        QTest::newRow("chip") << QByteArray("MacGlassChip { label: '第1集' }") << "第1集" << true << false << true;
        QTest::newRow("selected chip") << QByteArray("MacGlassChip { label: '第2集'; selected: true }")
                                       << "第2集" << true << true << true;
        QTest::newRow("poster card") << QByteArray("MacPosterCard { width: 170; film: ({ title: '第一部' }) }")
                                     << "第一部" << false << false << true;
    }
    void accessibleRolesAndNames()
    {
        QFETCH(QByteArray, qml);
        QFETCH(QString, name);
        QFETCH(bool, checkable);
        QFETCH(bool, checked);
        QFETCH(bool, pressEmits);
        ComponentScene s;
        QVERIFY(s.load("Item { objectName: 'holder'; x: 40; y: 40; width: 300; height: 400\n" + qml + " }"));
        // The components in the table carry no object name, so each is placed in a named holder
        // and taken as its first child. value(0) gives null for an empty holder, where plain
        // indexing would go out of range.
        auto *item = s.find("holder")->childItems().value(0);
        QVERIFY(item);
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item);
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::Button);
        QCOMPARE(a->text(QAccessible::Name), name);
        QCOMPARE(bool(a->state().checkable), checkable);
        QCOMPARE(bool(a->state().checked), checked);
        QAccessibleActionInterface *act = a->actionInterface();
        QVERIFY(act);
        QVERIFY(act->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // The components do not agree on one signal: the poster card reports tapped(), the gold
        // button clicked(). The choice is made from what the item declares, so the table needs no
        // column for it.
        const char *sig = item->metaObject()->indexOfSignal("tapped()") >= 0 ? SIGNAL(tapped()) : SIGNAL(clicked());
        QSignalSpy pressed(item, sig);
        // Presses through the accessibility interface, without pointer or key. This way can fail
        // while real clicks work, and it also has to respect the disabled state.
        act->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(pressed.size(), pressEmits ? 1 : 0);
    }

    // A disabled outline button looks disabled: dimmed, no gold under the pointer, no pointing
    // hand, no click; enabled again it is the plain button.
    void disabledOutlineButton()
    {
        ComponentScene s;
        // Here the item's own `enabled` is used, unlike the gold button with its `disabled`
        // property.
        QVERIFY(s.load(R"(
            MacOutlineButton { objectName: "b"; x: 40; y: 40; title: "下一页"; enabled: false }
        )"));
        auto *b = s.find("b");
        QVERIFY(b);
        QSignalSpy clicks(b, SIGNAL(clicked()));
        auto *glass = b->findChild<QQuickItem *>("glass");
        auto *label = b->findChild<QQuickItem *>("label");
        s.moveTo(QPoint(600, 500));
        s.hover(b);
        // What follows must not happen, and a QTRY on the unchanged look would pass at once. The
        // fixed wait gives a wrong gold rim or hand cursor the time to appear.
        QTest::qWait(200);
        QVERIFY(b->opacity() < 0.6);
        QVERIFY(!glass->property("goldRim").toBool());
        QVERIFY(sameColor(colorOf(label), QuorlinColors::textPrimary()));
        QCOMPARE(handHolders(), 0);
        s.click(b);
        QCOMPARE(clicks.size(), 0);
        s.screenshot(QStringLiteral("outline-button-disabled"));

        b->setProperty("enabled", true);
        // Leaving and coming back makes a fresh entry, since the pointer was already on the button
        // when it became enabled.
        s.moveTo(QPoint(600, 500));
        s.hover(b);
        QTRY_VERIFY_WITH_TIMEOUT(glass->property("goldRim").toBool(), 2000);
        QCOMPARE(b->opacity(), 1.0);
        QCOMPARE(handHolders(), 1);
        s.click(b);
        QCOMPARE(clicks.size(), 1);
        s.moveTo(QPoint(600, 500));
        QTRY_COMPARE_WITH_TIMEOUT(handHolders(), qint64(0), 2000);
    }

    // A row of cards follows the mouse sideways; a plain click still opens a card, a drag never
    // does, and the row stops at both ends.
    void rowDragsWithTheMouse()
    {
        ComponentScene s;
        QVERIFY(s.load("MacHorizontalRow { id: row; objectName: 'row'; y: 20; width: parent.width; cardHeight: 290\n"
                       " property int taps: 0; property int lastTap: -1\n"
                       " model: 20\n"
                       " delegate: MacPosterCard { required property int index; objectName: 'card' + index\n"
                       "   width: 170; film: ({ title: '片' + index }); onTapped: { row.taps++; row.lastTap = index } } }",
                       QSize(900, 400)));
        auto *row = s.find("row");
        QVERIFY(row);
        auto *list = row->property("list").value<QQuickItem *>();
        QVERIFY(list);
        const qreal start = list->property("contentX").toReal();
        // The content starts 36 points before its first card: a margin that scrolls along with the
        // row. This value is also the left stop that the drags below must return to.
        QCOMPARE(start, -36.0);

        // A click.
        const QPoint onCard(36 + 170 + 16 + 85, 20 + 16 + 120);
        QTest::mouseClick(s.window.get(), Qt::LeftButton, Qt::NoModifier, onCard);
        QCOMPARE(row->property("taps").toInt(), 1);
        QCOMPARE(row->property("lastTap").toInt(), 1);
        QCOMPARE(list->property("contentX").toReal(), start);

        // A drag of 300 points to the left moves the row 300 points on, and clicks nothing.
        auto drag = [&](QPoint from, int dx) {
            QTest::mousePress(s.window.get(), Qt::LeftButton, Qt::NoModifier, from);
            const int steps = 15;
            for (int i = 1; i <= steps; ++i) {
                // The way is cut into 15 moves with pauses, as a hand would make it, because one
                // single jump is no realistic drag. At -300 each move is 20 points. The offset is
                // worked out from the start each time, so rounding does not add up and the last
                // move lands exactly on dx.
                QTest::mouseMove(s.window.get(), from + QPoint(dx * i / steps, 0));
                QTest::qWait(10);
            }
            QTest::qWait(50); // the last move is handled before the button comes up
            QTest::mouseRelease(s.window.get(), Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, 0));
            QTest::qWait(20);
        };
        drag(onCard, -300);
        // 300 points when the drag runs undisturbed; the suite's other windows share this
        // display and its real pointer, which can end a drag early, so less is accepted here.
        const qreal moved = list->property("contentX").toReal() - start;
        // More than 40 shows a real drag and not a slip of the hand. The upper bound allows one
        // point of rounding and fails if the row has run ahead of the pointer.
        QVERIFY2(moved > 40 && moved <= 301, qPrintable(QString::number(moved)));
        // The drag began on the card that was clicked before, so a release taken for a click would
        // have made this 2.
        QCOMPARE(row->property("taps").toInt(), 1);
        s.screenshot(QStringLiteral("row-dragged"));

        // Past the start and past the end it stops.
        drag(QPoint(100, 150), 800);
        QCOMPARE(list->property("contentX").toReal(), start);
        // Twenty cards and nineteen gaps are 20 * 170 + 19 * 16 = 3704 points. With 36 at both
        // sides and a view of 900, the row can travel 3704 + 72 - 900 = 2876. Six drags of 700
        // make 4200, which leaves room for some of them ending early.
        for (int i = 0; i < 6; ++i)
            drag(QPoint(800, 150), -700);
        // The last card stands fully in view, 36 from the right edge, and the row goes no further.
        QQuickItem *last = nullptr;
        // A list view makes its delegates near the visible part, so the last card can be counted
        // on only now that the row stands at its end. It is looked up by the object name the
        // delegate built from its index.
        for (QQuickItem *c : list->property("contentItem").value<QQuickItem *>()->childItems())
            if (c->objectName() == QLatin1String("card19"))
                last = c;
        QVERIFY(last);
        const qreal right = last->mapToScene(QPointF(last->width(), 0)).x();
        QVERIFY2(qAbs(right - (900 - 36)) <= 1, qPrintable(QString::number(right)));
        const qreal end = list->property("contentX").toReal();
        drag(QPoint(800, 150), -300);
        QCOMPARE(list->property("contentX").toReal(), end);
        QCOMPARE(row->property("taps").toInt(), 1);
    }

    void glassChip_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("rim");
        QTest::addColumn<qreal>("rimWidth");
        // Selected decides before hover: the last two rows expect the same colours and width, so
        // the pointer must not change a chip that is already chosen. For a chip at rest, hover
        // changes text and rim colour but leaves the rim at 0.75.
        const QColor gold = QuorlinColors::goldPrimary();
        QTest::newRow("rest") << false << false << QuorlinColors::textSecondary()
                              << QuorlinColors::hairlineRim() << 0.75;
        QTest::newRow("hovered") << false << true << QuorlinColors::textPrimary()
                                 << QuorlinColors::alpha(gold, 0.45) << 0.75;
        QTest::newRow("selected") << true << false << QuorlinColors::goldLight()
                                  << QuorlinColors::alpha(gold, 0.78) << 1.1;
        QTest::newRow("selected and hovered keeps the selected look")
            << true << true << QuorlinColors::goldLight() << QuorlinColors::alpha(gold, 0.78) << 1.1;
    }
    void glassChip()
    {
        QFETCH(bool, selected);
        QFETCH(bool, hovered);
        QFETCH(QColor, text);
        QFETCH(QColor, rim);
        QFETCH(qreal, rimWidth);
        ComponentScene s;
        QVERIFY(s.load(QByteArray("MacGlassChip { objectName: 'c'; x: 40; y: 40; label: '全部资源'; selected: ")
                       + (selected ? "true" : "false") + " }"));
        auto *c = s.find("c");
        s.moveTo(QPoint(600, 500));
        if (hovered)
            s.hover(c);
        // Waits for false as well as for true, since the pointer may have been on the chip's place
        // when the window opened.
        QTRY_COMPARE_WITH_TIMEOUT(c->property("isHovered").toBool(), hovered, 2000);
        auto *label = c->findChild<QQuickItem *>("label");
        auto *bg = c->findChild<QQuickItem *>("chipBackground");
        QTRY_VERIFY_WITH_TIMEOUT(sameColor(colorOf(label), text), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(sameColor(colorOf(bg, "rimColor"), rim), 2000);
        QCOMPARE(bg->property("rimWidth").toReal(), rimWidth);
        // A chip has no symbol, so the label alone sets its size: 26 more across and 14 more down.
        // The numbers are taken from the label as drawn, so the check does not depend on the font
        // in use.
        QCOMPARE(c->width(), label->width() + 26);
        QCOMPARE(c->height(), label->height() + 14);
        QCOMPARE(label->property("font").value<QFont>().pixelSize(), 13);
    }

    void sectionHeaderShowsItsButtonOnlyWithLabelAndAction_data()
    {
        // `props` is QML source that is pasted into the header's body. The empty row leaves both
        // properties at their defaults, which must mean no button.
        QTest::addColumn<QByteArray>("props");
        QTest::addColumn<bool>("button");
        QTest::newRow("label and action") << QByteArray("actionLabel: '更多'; hasAction: true") << true;
        QTest::newRow("label only") << QByteArray("actionLabel: '更多'") << false;
        QTest::newRow("action only") << QByteArray("hasAction: true") << false;
        QTest::newRow("neither") << QByteArray() << false;
    }
    void sectionHeaderShowsItsButtonOnlyWithLabelAndAction()
    {
        QFETCH(QByteArray, props);
        QFETCH(bool, button);
        ComponentScene s;
        QVERIFY(s.load("MacSectionHeader { objectName: 'h'; x: 20; y: 20; width: 600; title: '最近搜索'; "
                       + props + " }"));
        auto *h = s.find("h");
        auto *btn = h->findChild<QQuickItem *>("actionButton");
        // The button item exists in all four cases and is hidden in three of them, so it is the
        // visibility that is tested and not whether it can be found.
        QCOMPARE(btn->isVisible(), button);
        auto *marker = h->findChild<QQuickItem *>("marker");
        QCOMPARE(marker->width(), 3.0);
        QCOMPARE(marker->height(), 17.0);
        auto *heading = h->findChild<QQuickItem *>("heading");
        QCOMPARE(heading->property("text").toString(), QStringLiteral("最近搜索"));
        QCOMPARE(heading->property("font").value<QFont>().pixelSize(), 18);
        // A hidden button has no click to test. Where it shows, the click must come out as the
        // header's own action() signal, which is what a screen connects to.
        if (button) {
            QCOMPARE(btn->property("compact").toBool(), true);
            QCOMPARE(btn->property("active").toBool(), false);
            // At the right end of the row.
            QCOMPARE(btn->mapToItem(h, QPointF(btn->width(), 0)).x(), 600.0);
            QSignalSpy actions(h, SIGNAL(action()));
            s.click(btn);
            QCOMPARE(actions.size(), 1);
            s.screenshot(QStringLiteral("section-header"));
        }
    }

    void posterCard_data()
    {
        QTest::addColumn<QVariantMap>("film");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("rating");
        QTest::addColumn<QString>("image");
        const QVariantMap base{{"title", "长安的荔枝"}, {"poster", "http://127.0.0.1:1/p.jpg"},
                               {"backdrop", "http://127.0.0.1:1/b.jpg"}, {"episodeInfo", "更新至12集"},
                               {"year", "2025"}, {"cleanRate", "8.5"}};
        QTest::newRow("everything") << base << "更新至12集" << "8.5" << "http://127.0.0.1:1/p.jpg";
        // The changes to `m` pile up. The second row blanks episode text and poster, so the year
        // and the backdrop step in. The third blanks year and rating on top of that, so caption
        // and badge go while the backdrop stays.
        QVariantMap m = base;
        m["episodeInfo"] = "";
        m["poster"] = "";
        QTest::newRow("year caption, backdrop picture") << m << "2025" << "8.5" << "http://127.0.0.1:1/b.jpg";
        m["year"] = "";
        m["cleanRate"] = "";
        QTest::newRow("no caption, no rating") << m << "" << "" << "http://127.0.0.1:1/b.jpg";
    }
    void posterCard()
    {
        QFETCH(QVariantMap, film);
        QFETCH(QString, caption);
        QFETCH(QString, rating);
        QFETCH(QString, image);
        ComponentScene s;
        QVERIFY(s.load("MacPosterCard { objectName: 'card'; x: 60; y: 40; width: 170 }"));
        auto *card = s.find("card");
        // The film is set on a card that is already showing, so the checks below also prove that
        // texts, badge and picture address follow a later change. They are plain bindings and are
        // read without a wait.
        card->setProperty("film", film);
        auto *poster = card->findChild<QQuickItem *>("poster");
        QCOMPARE(poster->width(), 170.0);
        // The picture has the shape 2:3, so a width of 170 gives 170 * 1.5 = 255. The title starts
        // 7 below it, at 262.
        QCOMPARE(poster->height(), 255.0);
        QCOMPARE(card->width(), 170.0);
        auto *title = card->findChild<QQuickItem *>("title");
        QCOMPARE(title->property("text").toString(), film.value("title").toString());
        QCOMPARE(title->y(), 255.0 + 7);
        // The card is as high as the metrics say the rows and grids must make room for, and
        // its title fits in the band they keep for it.
        QCOMPARE(card->height(), QuorlinMetrics::posterCardHeight(170));
        // The line above compares the card with the metrics function, this one compares it with
        // the sum written out. A mistake made in both card and function would pass the first and
        // fail here.
        QCOMPARE(card->height(), 255.0 + 7 + QuorlinMetrics::posterTitleHeight());
        QVERIFY2(title->height() <= QuorlinMetrics::posterTitleHeight(),
                 qPrintable(QString::number(title->height())));
        // A lower limit for the band itself, because the checks above only compare card, title and
        // metrics with one another.
        QVERIFY(QuorlinMetrics::posterTitleHeight() >= 14);
        auto *cap = card->findChild<QQuickItem *>("caption");
        QCOMPARE(cap->isVisible(), !caption.isEmpty());
        QCOMPARE(cap->property("text").toString(), caption);
        auto *badge = card->findChild<QQuickItem *>("ratingBadge");
        QCOMPARE(badge->isVisible(), !rating.isEmpty());
        QCOMPARE(badge->findChild<QQuickItem *>("ratingText")->property("text").toString(), rating);
        QVERIFY(card->findChild<QQuickItem *>("bottomShade")->isVisible());
        QCOMPARE(card->property("imageUrl").toString(), image);
    }

    void posterCardReadsAFilmCardRecord_data()
    {
        // Here the card gets a FilmCard record, while posterCard passes a map with a ready
        // `cleanRate`. The record has the raw `rate`, so the spaces have to be trimmed on the way,
        // and a rating of zero in either spelling must show no badge.
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("badge");
        QTest::newRow("rate with spaces") << " 8.5 " << "8.5";
        QTest::newRow("zero") << "0" << "";
        QTest::newRow("zero point zero") << "0.0" << "";
        QTest::newRow("empty") << "" << "";
    }
    void posterCardReadsAFilmCardRecord()
    {
        QFETCH(QString, rate);
        QFETCH(QString, badge);
        FilmCard film;
        // A title with markup characters: read as rich text it would lose its tags and turn bold,
        // so the text and its format are both checked below. The poster is left unset to make the
        // card fall back to the backdrop.
        film.title = QStringLiteral("<b>不是富文本</b>");
        film.rate = rate;
        film.backdrop = QStringLiteral("http://127.0.0.1:1/backdrop.jpg");
        film.year = QStringLiteral("2023");
        ComponentScene s;
        QVERIFY(s.load("MacPosterCard { objectName: 'card'; x: 60; y: 40 }"));
        auto *card = s.find("card");
        card->setProperty("film", QVariant::fromValue(film));
        QCOMPARE(card->width(), 170.0); // no width given: the card's own
        QCOMPARE(card->property("imageUrl").toString(), film.backdrop);
        QCOMPARE(card->findChild<QQuickItem *>("caption")->property("text").toString(), QStringLiteral("2023"));
        auto *title = card->findChild<QQuickItem *>("title");
        QCOMPARE(title->property("text").toString(), film.title); // shown exactly as passed
        QCOMPARE(title->property("textFormat").toInt(), int(Qt::PlainText));
        auto *badgeItem = card->findChild<QQuickItem *>("ratingBadge");
        QCOMPARE(badgeItem->isVisible(), !badge.isEmpty());
        QCOMPARE(badgeItem->findChild<QQuickItem *>("ratingText")->property("text").toString(), badge);
    }

    void posterCardHover()
    {
        ComponentScene s;
        QVERIFY(s.load(R"(
            Row {
                x: 60; y: 40; spacing: 18
                MacPosterCard { objectName: "a"; width: 170; film: ({ title: "第一部", year: "2023", cleanRate: "9.1" }) }
                MacPosterCard { objectName: "b"; width: 170; film: ({ title: "第二部", episodeInfo: "全24集" }) }
            }
        )"));
        auto *a = s.find("a");
        auto *b = s.find("b");
        QSignalSpy taps(a, SIGNAL(tapped()));
        s.moveTo(QPoint(850, 560));
        s.hover(a);
        QTRY_VERIFY_WITH_TIMEOUT(a->property("isHovered").toBool(), 2000);
        // The hovered card grows to 170 * 1.028 = 174.8 points in width, so it is raised above its
        // neighbour. The neighbour must stay at 0, or the raise would mean nothing.
        QCOMPARE(a->z(), 1.0);
        QCOMPARE(b->z(), 0.0);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(a->scale() - 1.028) < 1e-6, 2000);
        auto *title = a->findChild<QQuickItem *>("title");
        // Read without a wait, but only after the scale has arrived. This counts on the colour
        // taking no longer than the scale does; if its easing is made slower, this line and its
        // counterpart after leaving need a wait of their own.
        QVERIFY(sameColor(colorOf(title), QuorlinColors::goldLight()));
        QVERIFY(a->findChild<QQuickItem *>("hoverRim")->isVisible());
        QCOMPARE(handHolders(), 1);
        s.screenshot(QStringLiteral("poster-cards-hovered"));
        s.click(a);
        QCOMPARE(taps.size(), 1);
        s.moveTo(QPoint(850, 560));
        QTRY_COMPARE_WITH_TIMEOUT(a->scale(), 1.0, 2000);
        QCOMPARE(a->z(), 0.0);
        QVERIFY(!a->findChild<QQuickItem *>("hoverRim")->isVisible());
        QVERIFY(sameColor(colorOf(title), QuorlinColors::textPrimary()));
        QCOMPARE(handHolders(), 0);
    }

    void glassPanelLooks_data()
    {
        QTest::addColumn<bool>("dock");
        QTest::addColumn<bool>("gold");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<qreal>("rimWidth");
        QTest::addColumn<qreal>("sheen");
        // The two switches are independent: `dock` chooses the fill, `gold` chooses the rim width
        // and the strength of the sheen. The four rows are the full set of combinations.
        QTest::newRow("light faint") << false << false << QuorlinColors::glassBase() << 0.75 << 0.05;
        QTest::newRow("light gold") << false << true << QuorlinColors::glassBase() << 1.15 << 0.09;
        QTest::newRow("dock faint") << true << false << QuorlinColors::glassDock() << 0.75 << 0.05;
        QTest::newRow("dock gold") << true << true << QuorlinColors::glassDock() << 1.15 << 0.09;
    }
    void glassPanelLooks()
    {
        QFETCH(bool, dock);
        QFETCH(bool, gold);
        QFETCH(QColor, fill);
        QFETCH(qreal, rimWidth);
        QFETCH(qreal, sheen);
        ComponentScene s;
        QVERIFY(s.load(QByteArray("LiquidGlassPanel { objectName: 'p'; x: 20; y: 20; cornerRadius: 0; dockStyle: ")
                       + (dock ? "true" : "false") + "; goldRim: " + (gold ? "true" : "false")
                       + "\n Text { objectName: 'inner'; text: '内容'; color: 'white'; padding: 20 } }"));
        auto *p = s.find("p");
        auto *inner = s.find("inner");
        // The panel is given no size here and must take that of its content, the text with its
        // padding of 20.
        QCOMPARE(p->width(), inner->width());
        QCOMPARE(p->height(), inner->height());
        QVERIFY(sameColor(colorOf(p->findChild<QObject *>("glassFill")), fill));
        QCOMPARE(p->findChild<QObject *>("glassRim")->property("borderWidth").toReal(), rimWidth);
        // The content lies above the sheen and below the rim.
        auto *rim = p->findChild<QQuickItem *>("glassRim");
        auto *sheenItem = p->findChild<QQuickItem *>("glassSheen");
        const auto kids = p->childItems();
        // Siblings with equal z are painted in the order of the child list, so a smaller index
        // lies further down. The text sits inside a container of the panel, which is why its
        // parent is looked up and not the text itself.
        QVERIFY(kids.indexOf(sheenItem) < kids.indexOf(inner->parentItem()));
        QVERIFY(kids.indexOf(inner->parentItem()) < kids.indexOf(rim));
        QVERIFY(qAbs(sheenItem->property("sheenOpacity").toReal() - sheen) < 1e-9);
    }


    // The shared text field: typing, Return, the clear button, the hidden password and the
    // gold rim that only a field asking for it shows while focused.
    void textField()
    {
        ComponentScene s;
        QVERIFY(s.load("Column { x: 40; y: 40; spacing: 24\n"
                       " MacTextField { objectName: 'search'; width: 520; placeholderText: '输入片名、演员或关键词，按回车搜索…';"
                       "  leadingSymbol: 'magnifyingglass'; clearButton: true; focusRim: true }\n"
                       " MacTextField { objectName: 'email'; width: 280; placeholderText: '注册邮箱'; fontPixelSize: 14 }\n"
                       " MacTextField { objectName: 'password'; width: 240; placeholderText: '登录密码'; password: true; fontPixelSize: 14 }\n"
                       "}", QSize(640, 300)));
        auto *search = s.find("search");
        auto *email = s.find("email");
        auto *password = s.find("password");
        QVERIFY(search && email && password);
        auto inputOf = [](QQuickItem *f) { return f->findChild<QQuickItem *>("fieldInput"); };
        auto panelOf = [](QQuickItem *f) { return f->findChild<QQuickItem *>("fieldPanel"); };
        auto clearOf = [](QQuickItem *f) { return f->findChild<QQuickItem *>("clearButton"); };
        // Reads the width the rim is drawn with: 0.75 is the plain rim and 1.15 the gold one.
        auto rimWidth = [&](QQuickItem *f) { return panelOf(f)->findChild<QObject *>("glassRim")->property("borderWidth").toReal(); };

        // Looks before any focus: docked glass, muted placeholder, symbol only where asked.
        for (QQuickItem *f : {search, email, password}) {
            QVERIFY(sameColor(colorOf(inputOf(f), "placeholderTextColor"), QuorlinColors::textMuted()));
            QVERIFY(sameColor(colorOf(panelOf(f)->findChild<QObject *>("glassFill")), QuorlinColors::glassDock()));
            QCOMPARE(rimWidth(f), 0.75);
            QVERIFY(!clearOf(f)->isVisible());
        }
        QVERIFY(search->findChild<QQuickItem *>("leadingSymbol")->isVisible());
        QVERIFY(!email->findChild<QQuickItem *>("leadingSymbol")->isVisible());
        s.screenshot(QStringLiteral("text-field-empty"));

        QSignalSpy accepted(search, SIGNAL(accepted()));
        QSignalSpy cleared(search, SIGNAL(cleared()));
        QSignalSpy emailAccepted(email, SIGNAL(accepted()));

        // The click goes to the inner input, and typing waits until the field reports focus; keys
        // sent earlier would go to whatever has the focus then.
        s.click(inputOf(search));
        QTRY_VERIFY(search->property("fieldFocused").toBool());
        quorlin::test::typeText(s.window.get(), QStringLiteral("长夜 行舟"));
        QCOMPARE(search->property("text").toString(), QStringLiteral("长夜 行舟"));
        // The gold rim follows the focus of a field that asks for it.
        QCOMPARE(rimWidth(search), 1.15);
        QVERIFY(clearOf(search)->isVisible());
        QTest::keyClick(s.window.get(), Qt::Key_Return);
        // The main Return key and the one on the number pad are different key codes, and both have
        // to submit: two presses, two signals.
        QTest::keyClick(s.window.get(), Qt::Key_Enter);
        QCOMPARE(accepted.count(), 2);
        s.screenshot(QStringLiteral("text-field-focused"));

        s.click(clearOf(search));
        QCOMPARE(search->property("text").toString(), QString());
        QCOMPARE(cleared.count(), 1);
        // Clearing sends cleared() and must not look like a submit, so the count stays at 2.
        QCOMPARE(accepted.count(), 2);
        QTRY_VERIFY(!clearOf(search)->isVisible());
        // A blank text of spaces is text: the clear button shows for it too.
        quorlin::test::typeText(s.window.get(), QStringLiteral("  "));
        QVERIFY(clearOf(search)->isVisible());

        // A field without the rim option keeps the plain rim when focused; Return reaches it
        // and only it.
        s.click(inputOf(email));
        QTRY_VERIFY(email->property("fieldFocused").toBool());
        QVERIFY(!search->property("fieldFocused").toBool());
        QCOMPARE(rimWidth(search), 0.75);
        QCOMPARE(rimWidth(email), 0.75);
        quorlin::test::typeText(s.window.get(), QStringLiteral("demo@quorlin.local"));
        QTest::keyClick(s.window.get(), Qt::Key_Return);
        QCOMPARE(emailAccepted.count(), 1);
        // The search field's count is still 2, so the Return typed in the e-mail field did not
        // reach it. That field has text too, yet shows no clear button, because it did not ask for
        // one.
        QCOMPARE(accepted.count(), 2);
        QVERIFY(!clearOf(email)->isVisible());
        QCOMPARE(inputOf(email)->property("displayText").toString(), QStringLiteral("demo@quorlin.local"));

        // The password is kept as typed and shown hidden.
        s.click(inputOf(password));
        QTRY_VERIFY(password->property("fieldFocused").toBool());
        quorlin::test::typeText(s.window.get(), QStringLiteral("quorlin 2026"));
        QCOMPARE(password->property("text").toString(), QStringLiteral("quorlin 2026"));
        const QString shownText = inputOf(password)->property("displayText").toString();
        // Seven letters, a space and four digits make 12, so each character typed shows as one
        // mark. The check for a letter of the text then rules out that it is simply shown as it
        // is.
        QCOMPARE(shownText.size(), 12);
        QVERIFY(!shownText.contains(QLatin1Char('q')));
        s.screenshot(QStringLiteral("text-field-filled"));

        // Setting the text from outside shows it and offers the clear button.
        search->setProperty("text", QStringLiteral("雾港"));
        // The password field has the focus at this point, so the search field's clear button has
        // to depend on its text and not on being focused.
        QCOMPARE(inputOf(search)->property("text").toString(), QStringLiteral("雾港"));
        QVERIFY(clearOf(search)->isVisible());
    }

    void loadingView()
    {
        ComponentScene s;
        QVERIFY(s.load("MacLoadingView { objectName: 'l'; anchors.fill: parent; message: '正在加载首页…' }",
                       QSize(600, 400)));
        auto *l = s.find("l");
        auto *msg = l->findChild<QQuickItem *>("message");
        auto *spin = l->findChild<QQuickItem *>("spinner");
        QCOMPARE(msg->property("text").toString(), QStringLiteral("正在加载首页…"));
        QVERIFY(sameColor(colorOf(msg), QuorlinColors::textMuted()));
        QCOMPARE(msg->property("font").value<QFont>().pixelSize(), 13);
        // Centred both ways, 14 between spinner and message.
        // (the spinner turns: map its untransformed position through its parent)
        const QPointF sp = spin->parentItem()->mapToItem(l, spin->position() + QPointF(spin->width() / 2, 0));
        const QPointF mp = msg->mapToItem(l, QPointF(msg->width() / 2, 0));
        QVERIFY(qAbs(sp.x() - 300) <= 0.5);
        QVERIFY(qAbs(mp.x() - 300) <= 0.5);
        // Both points are the middle of a top edge. From the spinner's top, its height and the gap
        // of 14 lead to the message's top.
        QCOMPARE(mp.y(), sp.y() + spin->height() + 14);
        const qreal top = sp.y();
        const qreal bottom = mp.y() + msg->height();
        // Spinner and message are centred as one block: the middle between the top of the first
        // and the bottom of the second is half of 400. Half a point is allowed, since an odd
        // height cannot be split evenly.
        QVERIFY(qAbs((top + bottom) / 2 - 200) <= 0.5);
        const qreal r0 = spin->rotation();
        // Whether it turns is tested by change alone, because the angle at any moment depends on
        // timing.
        QTRY_VERIFY_WITH_TIMEOUT(spin->rotation() != r0, 2000);
        s.screenshot(QStringLiteral("loading-view"));
    }

    void toolTipIsDarkGlass()
    {
        ComponentScene s;
        // The raw string has its own delimiter because the tooltip's text ends in a bracket
        // followed by a quote, which would close a plain raw string in the middle of the scene.
        QVERIFY(s.load(R"qml(
            Rectangle {
                objectName: "under"; x: 100; y: 40; width: 200; height: 78; color: "#203040"
                property int clicks: 0
                MouseArea { anchors.fill: parent; onClicked: parent.clicks++ }
            }
            Rectangle {
                objectName: "target"; x: 150; y: 120; width: 100; height: 30; color: "#405060"
                MouseArea { id: m; anchors.fill: parent; hoverEnabled: true }
                MacToolTip { objectName: "tip"; text: "返回上一页 (Ctrl+[)"; visible: m.containsMouse; delay: 0 }
            }
        )qml", QSize(400, 200)));
        auto *target = s.find("target");
        QVERIFY(target);
        s.moveTo(QPoint(380, 190));
        s.hover(target);
        // A popup is not an item in the tree, so find() with its default item type would not
        // return it; it is searched for as a plain object, and its drawn parts are taken from its
        // properties.
        auto *tip = s.window->findChild<QObject *>(QStringLiteral("tip"));
        QVERIFY(tip);
        QTRY_VERIFY_WITH_TIMEOUT(tip->property("opened").toBool(), 3000);
        auto *plate = tip->property("background").value<QQuickItem *>();
        auto *text = tip->property("contentItem").value<QQuickItem *>();
        QVERIFY(plate && text);
        // The plate belongs to a window only while the popup is shown there. Its position must not
        // be mapped before that, or the rectangle below would mean nothing.
        QTRY_VERIFY_WITH_TIMEOUT(plate->isVisible() && plate->window(), 3000);
        QCOMPARE(text->property("text").toString(), QStringLiteral("返回上一页 (Ctrl+[)"));
        QVERIFY(sameColor(colorOf(text), QuorlinColors::textPrimary()));
        QVERIFY(sameColor(colorOf(plate), QuorlinColors::glassDock()));
        // Centred above the item it describes.
        const QRectF pr(plate->mapToScene(QPointF(0, 0)), plate->size());
        // The target runs from x = 150 to 250, so its centre is 200, and its top is at 120. The
        // plate has to end at or above that line and start between 40 and 100, over the other
        // rectangle.
        QVERIFY2(qAbs(pr.center().x() - 200) <= 1, qPrintable(QString::number(pr.center().x())));
        QVERIFY(pr.bottom() <= 120);
        QVERIFY(pr.top() > 40 && pr.top() < 100);
        // Drawn dark: the plate's middle is no light box.
        QImage img;
        // The probe lies 3 points in from the plate's left edge at half height, beside the text,
        // so a light letter cannot be taken for the plate. The grab is repeated until it is dark
        // enough, because the popup may still be fading in.
        QTRY_VERIFY_WITH_TIMEOUT((img = s.window->grabWindow()).pixelColor(pr.left() + 3, pr.center().y()).lightness() < 90, 3000);
        s.screenshot(QStringLiteral("tooltip"));
    }
};

QUORLIN_GUI_TEST_MAIN(TestComponents)
#include "tst_components.moc"
