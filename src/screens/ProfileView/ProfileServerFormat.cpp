/*
 * Parses the configured build number, decides whether an offered version counts as newer, filters
 * its link and words the card's lines. The running build passes through buildNumberFrom before
 * isNewerVersion compares it with the offer. That test only asks for some non-empty link;
 * openableDownloadUrl separately decides whether the link can be opened.
 */
#include "ProfileServerFormat.h"

#include "BuildConfig.h"
#include "TextRules.h"

#include <limits>

namespace quorlin::profile {

namespace {

constexpr qint64 fallbackBuildNumber = 2;
// Zero-terminated, which QString::fromUtf16 relies on when it is called without a length.
const char16_t middleDot[] = u" \u00B7 ";

} // namespace

qint64 buildNumberFrom(const QString &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.at(0) == QLatin1Char('+') || text.at(0) == QLatin1Char('-'))) {
        negative = text.at(0) == QLatin1Char('-');
        i = 1;
    }
    // Catches a lone sign as well as empty text: "+" would otherwise skip the loop and give 0.
    if (i >= text.size())
        return fallbackBuildNumber;
    // Accumulated as a negative number, whose range reaches one further than the positive one.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        // Compares against ASCII digits only, so digits of other scripts, such as full-width ones,
        // give the fallback.
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return fallbackBuildNumber;
        const int digit = int(c - u'0');
        // Tested before the multiplication, because signed overflow is undefined. Division rounds
        // toward zero: with value -922337203685477580, digit 8 passes and lands exactly on the
        // lowest number, while digit 9 is refused.
        if (value < (lowest + digit) / 10)
            return fallbackBuildNumber;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // The lowest number has no positive counterpart, so 9223372036854775808 is accepted only with
    // a minus sign.
    if (value == lowest)
        return fallbackBuildNumber;
    return -value;
}

QString currentVersionName()
{
    return QString::fromUtf8(quorlin::build::appVersion);
}

qint64 currentBuildNumber()
{
    return buildNumberFrom(QString::fromUtf8(quorlin::build::appBuild));
}

QString updatePlatform()
{
    return QString::fromUtf8(quorlin::build::updatePlatform);
}

QString clientName()
{
    return QStringLiteral("澜映 Linux 客户端");
}

QString versionLine(const QString &versionName, qint64 buildNumber)
{
    return QStringLiteral("v") + versionName + QStringLiteral(" (Build ") + QString::number(buildNumber)
        + QStringLiteral(") · 原生 Qt Quick + libmpv (Linux)");
}

bool isNewerVersion(const AppUpdateInfo &info, qint64 currentBuild, const QString &platform)
{
    // Only the offer's side is lower-cased, so `platform` must already be in lower case to match.
    if (!info.platform.isEmpty() && !quorlin::text::textEquals(quorlin::text::lowercased(info.platform), platform))
        return false;
    if (!info.enabled)
        return false;
    // Strictly below: build 5 offered version code 5 is not an update.
    if (!(currentBuild < info.versionCode))
        return false;
    return !info.downloadUrl.isEmpty() || !info.apkUrl.isEmpty();
}

QString downloadAddress(const AppUpdateInfo &info)
{
    return info.downloadUrl.isEmpty() ? info.apkUrl : info.downloadUrl;
}

std::optional<QUrl> openableDownloadUrl(const AppUpdateInfo &info)
{
    const QString address = downloadAddress(info);
    if (address.isEmpty())
        return std::nullopt;
    const QUrl url(address, QUrl::StrictMode);
    // A relative address such as "files/app" parses as valid but has no host, so both tests are
    // needed.
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    return url;
}

QString checkingHint()
{
    return QStringLiteral("正在检查 Linux 最新版本…");
}

QString newerVersionHint(const AppUpdateInfo &info)
{
    QString hint = QStringLiteral("发现新版本 v") + text::isolated(info.versionName) + QStringLiteral(" (Build ")
        + QString::number(info.versionCode) + QLatin1Char(')');
    if (!info.changelog.isEmpty())
        hint += QString::fromUtf16(middleDot) + text::isolated(info.changelog);
    return hint;
}

QString upToDateHint(const QString &versionName, qint64 buildNumber)
{
    return QStringLiteral("当前已是最新版本 v") + versionName + QStringLiteral(" (Build ")
        + QString::number(buildNumber) + QLatin1Char(')');
}

QString failureHint(const QString &description)
{
    return QStringLiteral("检查更新失败：") + description;
}

QString checkButtonTitle(bool checking)
{
    return checking ? QStringLiteral("检查中…") : QStringLiteral("检查更新");
}

QString downloadTitle(const QString &versionName)
{
    return QStringLiteral("下载 v") + text::isolated(versionName);
}

} // namespace quorlin::profile
