#pragma once
// Rules and texts of the profile screen's server and version card: the running version and
// build, the test whether an offered version is newer, the link a download opens, and every
// line the card shows. Pure functions; nothing here reads the network or the settings.

#include "ApiModels.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace quorlin::profile {

// The local debugging server of the "本机调试" preset.
inline constexpr const char *localDebugServerURL = "http://127.0.0.1:2026";

// The build number of a configured text: an optional "+" or "-", then only the digits 0 to 9
// (no spaces), within the signed 64-bit range; any other text (empty included) gives 2.
qint64 buildNumberFrom(const QString &text);

// The version and build of this build of the client (from the build configuration).
QString currentVersionName();
qint64 currentBuildNumber();
// The platform name the update check sends and accepts: a build setting, "linux" by default.
QString updatePlatform();

// "澜映 Linux 客户端".
QString clientName();
// "v<name> (Build <build>) · 原生 Qt Quick + libmpv (Linux)".
QString versionLine(const QString &versionName, qint64 buildNumber);

// Whether an offered version is one to download, all four in this order: its platform is
// empty or, lower-cased, equals `platform` (not trimmed); it is enabled; `currentBuild` is
// below its version code; it has a download link or a package link.
bool isNewerVersion(const AppUpdateInfo &info, qint64 currentBuild, const QString &platform);

// The offered download link: `downloadUrl` when not empty, else `apkUrl`.
QString downloadAddress(const AppUpdateInfo &info);
// The link the download button opens: the download address when it parses as an http or
// https address with a host; nothing otherwise (no button then).
std::optional<QUrl> openableDownloadUrl(const AppUpdateInfo &info);

// "正在检查 Linux 最新版本…".
QString checkingHint();
// "发现新版本 v<name> (Build <code>)", then " · <changelog>" when there is one.
QString newerVersionHint(const AppUpdateInfo &info);
// "当前已是最新版本 v<name> (Build <build>)".
QString upToDateHint(const QString &versionName, qint64 buildNumber);
// "检查更新失败：<description>".
QString failureHint(const QString &description);
// "检查中…" while a check runs, else "检查更新".
QString checkButtonTitle(bool checking);
// "下载 v<name>".
QString downloadTitle(const QString &versionName);

} // namespace quorlin::profile
