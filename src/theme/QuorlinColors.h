#pragma once

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The colour tokens every view draws with. All colours are sRGB; read them in QML as
// QuorlinColors.goldPrimary and so on.
//
// The two gradients are given as their colour stops, in order:
//   ambientBackground  — ambientTop, ambientMiddle, ambientBottom, top to bottom (stops 0, 0.5, 1);
//   goldButtonGradient — goldButtonStart, goldButtonEnd, top-left to bottom-right corner.
// `GradientBox` draws either (its default direction is the diagonal one).
class QuorlinColors : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QColor bgSurface READ bgSurface CONSTANT)
    Q_PROPERTY(QColor glassBase READ glassBase CONSTANT)
    Q_PROPERTY(QColor glassDock READ glassDock CONSTANT)
    Q_PROPERTY(QColor hairlineRim READ hairlineRim CONSTANT)
    Q_PROPERTY(QColor goldPrimary READ goldPrimary CONSTANT)
    Q_PROPERTY(QColor goldLight READ goldLight CONSTANT)
    Q_PROPERTY(QColor goldDeep READ goldDeep CONSTANT)
    Q_PROPERTY(QColor goldOnSurface READ goldOnSurface CONSTANT)
    Q_PROPERTY(QColor textPrimary READ textPrimary CONSTANT)
    Q_PROPERTY(QColor textSecondary READ textSecondary CONSTANT)
    Q_PROPERTY(QColor textMuted READ textMuted CONSTANT)
    Q_PROPERTY(QColor danger READ danger CONSTANT)
    Q_PROPERTY(QColor ambientTop READ ambientTop CONSTANT)
    Q_PROPERTY(QColor ambientMiddle READ ambientMiddle CONSTANT)
    Q_PROPERTY(QColor ambientBottom READ ambientBottom CONSTANT)
    Q_PROPERTY(QColor goldButtonStart READ goldButtonStart CONSTANT)
    Q_PROPERTY(QColor goldButtonEnd READ goldButtonEnd CONSTANT)
    Q_PROPERTY(QColor shade READ shade CONSTANT)
    Q_PROPERTY(QColor videoBackdrop READ videoBackdrop CONSTANT)
    Q_PROPERTY(QColor scrubTrack READ scrubTrack CONSTANT)
    Q_PROPERTY(QColor deleteBadge READ deleteBadge CONSTANT)
    Q_PROPERTY(QVariantList ambientBackground READ ambientBackground CONSTANT)
    Q_PROPERTY(QVariantList goldButtonGradient READ goldButtonGradient CONSTANT)

public:
    explicit QuorlinColors(QObject *parent = nullptr);

    static QColor bgSurface() { return QColor(0x0D, 0x11, 0x19); }
    static QColor glassBase() { return QColor::fromRgbF(0.08f, 0.10f, 0.16f, 0.68f); }
    static QColor glassDock() { return QColor::fromRgbF(0.05f, 0.07f, 0.12f, 0.84f); }
    static QColor hairlineRim() { return QColor::fromRgbF(1, 1, 1, 0.11f); }
    static QColor goldPrimary() { return QColor(0xF5, 0xC4, 0x69); }
    static QColor goldLight() { return QColor(0xFC, 0xE0, 0xA2); }
    static QColor goldDeep() { return QColor(0xC6, 0x88, 0x32); }
    static QColor goldOnSurface() { return QColor(0x14, 0x10, 0x08); }
    static QColor textPrimary() { return QColor(0xF6, 0xF7, 0xFA); }
    static QColor textSecondary() { return QColor(0xB8, 0xC0, 0xD0); }
    static QColor textMuted() { return QColor(0x7E, 0x87, 0x99); }
    static QColor danger() { return QColor(0xF8, 0x71, 0x71); }
    static QColor ambientTop() { return QColor(0x0A, 0x0E, 0x17); }
    static QColor ambientMiddle() { return QColor(0x07, 0x09, 0x0E); }
    static QColor ambientBottom() { return QColor(0x05, 0x07, 0x0B); }
    static QColor goldButtonStart() { return QColor(0xF7, 0xCE, 0x78); }
    static QColor goldButtonEnd() { return QColor(0xE6, 0xAE, 0x4F); }
    // The shading colour laid over pictures and under the top bar (#07090E).
    static QColor shade() { return QColor(0x07, 0x09, 0x0E); }
    // Behind the video: the player's backdrop and the picture-in-picture window (black).
    static QColor videoBackdrop() { return QColor(0, 0, 0); }
    // The unplayed track of the player's scrubber and volume slider (white at opacity 0.24).
    static QColor scrubTrack() { return QColor::fromRgbF(1, 1, 1, 0.24f); }
    // The fill of the delete badge over a favourite's poster (#991B1B at opacity 0.9).
    static QColor deleteBadge() { return QColor::fromRgbF(0.6f, 27 / 255.f, 27 / 255.f, 0.9f); }
    static QVariantList ambientBackground() { return {ambientTop(), ambientMiddle(), ambientBottom()}; }
    static QVariantList goldButtonGradient() { return {goldButtonStart(), goldButtonEnd()}; }

    // `color` with its alpha replaced by `alpha` (0…1) — the tokens used "at opacity x".
    Q_INVOKABLE static QColor alpha(const QColor &color, qreal alpha);
    // The colour `t` (0…1) of the way from `from` to `to`, every channel and the alpha
    // straight (how an eased look moves between its two colours).
    Q_INVOKABLE static QColor mix(const QColor &from, const QColor &to, qreal t);
};
