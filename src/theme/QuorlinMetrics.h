#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Shared metrics of the views.
//
// `topBarHeight`: the height of the window's top bar; every screen under it keeps this much
// clear at its top.
//
// The shared poster grid: one adaptive column description, 166 to 190 px wide, 18 px apart.
// A grid fits as many columns of at least `posterGridMinimum` as its width allows; the columns
// share the width equally but never grow beyond `posterGridMaximum`.
//
// The poster card (MacPosterCard): a poster `posterAspect` times as high as the card is wide,
// then `posterTitleGap` below it the title, one line of `posterTitleSize` px in the
// application font, in a band `posterTitleHeight` high (that line's height, rounded up);
// `posterCardHeight(width)` is the whole card. In the sideways rows of poster cards (home
// shelves, search results, related titles) a card is `posterRowCardWidth` wide and
// `posterRowCardHeight` high, with `posterRowPadding` above and below it, room for a card
// that grows under the pointer.
class QuorlinMetrics : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(qreal topBarHeight READ topBarHeight CONSTANT)
    Q_PROPERTY(qreal posterGridMinimum READ posterGridMinimum CONSTANT)
    Q_PROPERTY(qreal posterGridMaximum READ posterGridMaximum CONSTANT)
    Q_PROPERTY(qreal posterGridSpacing READ posterGridSpacing CONSTANT)
    Q_PROPERTY(qreal posterAspect READ posterAspect CONSTANT)
    Q_PROPERTY(qreal posterTitleGap READ posterTitleGap CONSTANT)
    Q_PROPERTY(int posterTitleSize READ posterTitleSize CONSTANT)
    Q_PROPERTY(qreal posterTitleHeight READ posterTitleHeight CONSTANT)
    Q_PROPERTY(qreal posterRowCardWidth READ posterRowCardWidth CONSTANT)
    Q_PROPERTY(qreal posterRowCardHeight READ posterRowCardHeight CONSTANT)
    Q_PROPERTY(qreal posterRowPadding READ posterRowPadding CONSTANT)

public:
    explicit QuorlinMetrics(QObject *parent = nullptr);

    static constexpr qreal topBarHeight() { return 54; }
    static constexpr qreal posterGridMinimum() { return 166; }
    static constexpr qreal posterGridMaximum() { return 190; }
    static constexpr qreal posterGridSpacing() { return 18; }
    static constexpr qreal posterAspect() { return 1.5; }
    static constexpr qreal posterTitleGap() { return 7; }
    static constexpr int posterTitleSize() { return 14; } // 13.5 rounded: pixel sizes are whole
    static qreal posterTitleHeight();
    static constexpr qreal posterRowCardWidth() { return 170; }
    static qreal posterRowCardHeight() { return posterCardHeight(posterRowCardWidth()); }
    static constexpr qreal posterRowPadding() { return 18; }

    // The height of a poster card `width` wide: poster, gap and title band.
    Q_INVOKABLE static qreal posterCardHeight(qreal width);

    // Adaptive grid of `minimum`…`maximum` wide columns `spacing` apart in `width`.
    static int adaptiveColumnCount(qreal width, qreal minimum, qreal maximum, qreal spacing);
    static qreal adaptiveColumnWidth(qreal width, qreal minimum, qreal maximum, qreal spacing);

    // The poster grid's column count (at least 1) and column width for a container `width`.
    Q_INVOKABLE static int posterGridColumnCount(qreal width);
    Q_INVOKABLE static qreal posterGridColumnWidth(qreal width);
    // The same for any adaptive column (other grids, e.g. episode lists, use their own bounds).
    Q_INVOKABLE static int columnCount(qreal width, qreal minimum, qreal maximum, qreal spacing)
    {
        return adaptiveColumnCount(width, minimum, maximum, spacing);
    }
    Q_INVOKABLE static qreal columnWidth(qreal width, qreal minimum, qreal maximum, qreal spacing)
    {
        return adaptiveColumnWidth(width, minimum, maximum, spacing);
    }
};
