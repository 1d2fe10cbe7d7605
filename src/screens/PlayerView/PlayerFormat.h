#pragma once

#include "ApiModels.h"
#include "PlayerChip.h"

#include <QList>
#include <QString>

#include <optional>

// The player's texts made from its values: clock and speed labels, the title line, the status
// chip, the heads-up messages, the error texts, the drawer's titles and the chip lists of the
// dock and the drawer. Kept apart from the view model so they can be checked without a window
// or a stream.
namespace quorlin::player {

// Error texts shown over the video.
QString invalidAddressText();
QString playbackFailedText();
QString noEpisodesText();
// "切换「name」失败，暂无剧集".
QString switchFailedText(const QString &siteName);

// A resource site as the player names it: its name, or its key when the name is empty.
QString siteName(const VodMatchResult &match);

// A clock text: "%02d:%02d" below an hour, "%d:%02d:%02d" from an hour on (hours neither padded
// nor limited); "00:00" for a value that is not finite or is below zero.
QString formatTime(double seconds);
// A printf-style speed text with the C library's rounding ("%.2g" of 1.25 gives "1.2").
QString formatSpeed(const char *format, float speed);
// The dock's speed chip ("1.2x"), the speed message ("倍速 1.2x") and a drawer speed chip
// ("1.2x 倍速").
QString speedChip(float speed);
QString speedMessage(float speed);
QString speedOption(float speed);

// The top bar's title line: the title, then " · " and the episode's name when it has one.
QString titleLine(const QString &title, const QString &episodeName);
// The status chip: "1080P · 播放中" or "1080P · 已暂停".
QString statusText(const QString &resolutionLabel, bool playing);
// The quality label of a picture height: "4K", "1080P", "720P" or "HD".
QString resolutionLabel(int height);
// The dock's time label: shown time and length.
QString timeText(double shown, double duration);

// Heads-up messages.
QString pausedMessage();
QString resumedMessage();
// "快进 10秒 · 01:15" / "快退 10秒 · 00:00": the whole seconds of the offset and the target.
QString seekMessage(double offset, double target);
// "音量 79%": the volume × 100 in single precision, truncated.
QString volumeMessage(float volume);
QString switchedMessage(const QString &siteName);

// The drawer: the title of a tab ("选集 (N)", "切换资源站", "播放倍速", "为你推荐") and the
// label of an episode chip (its name, or "第N集" counted from 1).
QString drawerTitle(int tab, qint64 episodeCount);
QString episodeChipLabel(const QString &name, qint64 index);
// The dock's chips: the active site ("资源站" without one) and the episodes ("选集 (N)").
QString sourceChipLabel(const std::optional<VodMatchResult> &activeMatch);
QString episodesChipLabel(qint64 episodeCount);

// The drawer's speeds, in order.
inline constexpr float speeds[] = {0.75f, 1.0f, 1.25f, 1.5f, 2.0f};

// The drawer's chips: one per episode, per resource site and per speed, the current one
// selected (a speed by exact comparison).
QList<PlayerChip> episodeChips(const QList<VodEpisode> &episodes, qint64 current);
QList<PlayerChip> sourceChips(const QList<VodMatchResult> &matches, qint64 current);
QList<PlayerChip> speedChips(float current);
// The dock's drawer chips in order: the resource site, the episodes, the speed, and "推荐"
// while there are related titles.
QList<PlayerDrawerChip> drawerChips(const std::optional<VodMatchResult> &activeMatch,
                                    qint64 episodeCount, float speed, bool hasRelated);

} // namespace quorlin::player
