/*
 * Checks plain functions with tables of rows, without a window, server or application state.
 * QtTest calls each slot ending in _data first and then runs the slot of the same name once for
 * every row, fetching the columns by name. The offer helper builds the update records for the
 * version, link and text tables, so a row spells out only what matters to it. A new case is
 * normally just a new row.
 */
#include "ProfileServerFormat.h"

#include <QtTest>

#include <limits>

using namespace quorlin::profile;

namespace {

// The version name is fixed at 1.0.2 and the changelog is left unset; rows that need others change
// the returned record.
AppUpdateInfo offer(const QString &platform, bool enabled, qint64 code, const QString &download,
                    const QString &apk = QString())
{
    AppUpdateInfo info;
    info.platform = platform;
    info.enabled = enabled;
    info.versionCode = code;
    info.versionName = QStringLiteral("1.0.2");
    info.downloadUrl = download;
    info.apkUrl = apk;
    return info;
}

} // namespace

// The card's rules and texts: the configured build number, the newer-version test, the link
// the download button opens, and the lines the card shows.
class TestProfileServerFormat : public QObject
{
    Q_OBJECT

private slots:
    // Accepted text is one optional sign followed by ASCII digits, with a value that fits qint64.
    // Everything else gives the fallback 2. No valid row has the value 2, so a 2 in the expected
    // column means the text was refused.
    void buildNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected");
        const qint64 max = std::numeric_limits<qint64>::max();
        const qint64 min = std::numeric_limits<qint64>::min();
        QTest::newRow("plain") << "17" << qint64(17);
        QTest::newRow("zero") << "0" << qint64(0);
        // Read as decimal; leading zeros do not make it octal.
        QTest::newRow("leading zeros") << "007" << qint64(7);
        QTest::newRow("plus sign") << "+7" << qint64(7);
        QTest::newRow("minus sign") << "-3" << qint64(-3);
        // Both ends of the qint64 range are still accepted as they are.
        QTest::newRow("largest") << "9223372036854775807" << max;
        QTest::newRow("smallest") << "-9223372036854775808" << min;
        // One more than the maximum gives the fallback; it is neither clamped to the maximum nor
        // wrapped round to the minimum.
        QTest::newRow("one past largest") << "9223372036854775808" << qint64(2);
        QTest::newRow("plus one past largest") << "+9223372036854775808" << qint64(2);
        QTest::newRow("one past smallest") << "-9223372036854775809" << qint64(2);
        QTest::newRow("far too long") << "123456789012345678901234567890" << qint64(2);
        QTest::newRow("empty") << "" << qint64(2);
        QTest::newRow("sign alone") << "+" << qint64(2);
        QTest::newRow("minus alone") << "-" << qint64(2);
        QTest::newRow("two signs") << "+-1" << qint64(2);
        // Surrounding white space is not trimmed, so even a stray newline in the configured text
        // leads to the fallback.
        QTest::newRow("leading space") << " 3" << qint64(2);
        QTest::newRow("trailing space") << "3 " << qint64(2);
        QTest::newRow("trailing newline") << "3\n" << qint64(2);
        QTest::newRow("decimal point") << "1.0" << qint64(2);
        QTest::newRow("hexadecimal") << "0x1F" << qint64(2);
        QTest::newRow("exponent") << "1e3" << qint64(2);
        // Digits of other scripts count as digits in Unicode, so a check by Unicode class would
        // let these two rows through.
        QTest::newRow("full-width digit") << QString::fromUtf8("３") << qint64(2);
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("١٢") << qint64(2);
        // The whole text has to match; a valid start such as 12 is not used by itself.
        QTest::newRow("digits then letters") << "12abc" << qint64(2);
    }
    void buildNumber()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        QCOMPARE(buildNumberFrom(text), expected);
    }

    // An offer is newer only if all of these hold: its platform is empty or equals the asked one
    // regardless of case, it is enabled, its code is greater than the running build, and at least
    // one link is not empty. The refused rows each break one of these conditions.
    void newerVersion_data()
    {
        QTest::addColumn<AppUpdateInfo>("info");
        QTest::addColumn<qint64>("currentBuild");
        QTest::addColumn<bool>("newer");
        const QString link = QStringLiteral("https://dl.example/q.tar.gz");
        QTest::newRow("next build") << offer("linux", true, 3, link) << qint64(2) << true;
        // 4000000000 is above 2147483647, the largest signed 32-bit value, so this row fails if
        // the code is narrowed to int on the way.
        QTest::newRow("far ahead") << offer("linux", true, 4000000000LL, link) << qint64(2) << true;
        QTest::newRow("no platform named") << offer("", true, 3, link) << qint64(2) << true;
        QTest::newRow("upper case") << offer("LINUX", true, 3, link) << qint64(2) << true;
        QTest::newRow("mixed case") << offer("Linux", true, 3, link) << qint64(2) << true;
        // Case is ignored but spaces are not: " linux" is a different platform.
        QTest::newRow("leading space") << offer(" linux", true, 3, link) << qint64(2) << false;
        QTest::newRow("trailing space") << offer("linux ", true, 3, link) << qint64(2) << false;
        QTest::newRow("other platform") << offer("mac", true, 3, link) << qint64(2) << false;
        QTest::newRow("prefix of the platform") << offer("lin", true, 3, link) << qint64(2) << false;
        QTest::newRow("disabled") << offer("linux", false, 3, link) << qint64(2) << false;
        // The comparison is strict, so 2 against 2 is not newer.
        QTest::newRow("same build") << offer("linux", true, 2, link) << qint64(2) << false;
        QTest::newRow("older build") << offer("linux", true, 1, link) << qint64(2) << false;
        // Negative builds are compared like other numbers: 0 is greater than -1.
        QTest::newRow("negative running build") << offer("linux", true, 0, link) << qint64(-1) << true;
        QTest::newRow("no link at all") << offer("linux", true, 3, "") << qint64(2) << false;
        QTest::newRow("package link only") << offer("linux", true, 3, "", link) << qint64(2) << true;
        // This test only asks whether a link is present. Whether it can be opened is decided by
        // openableDownloadUrl, so a version can be announced without a download button.
        QTest::newRow("unopenable link still counts")
            << offer("linux", true, 3, "ftp://dl.example/q.tar.gz") << qint64(2) << true;
    }
    void newerVersion()
    {
        QFETCH(AppUpdateInfo, info);
        QFETCH(qint64, currentBuild);
        QFETCH(bool, newer);
        QCOMPARE(isNewerVersion(info, currentBuild, QStringLiteral("linux")), newer);
    }

    // Only http and https addresses that are valid and have a host give a URL. The other rows
    // expect no value at all, written here as an empty string.
    void openableLink_data()
    {
        QTest::addColumn<QString>("download");
        QTest::addColumn<QString>("apk");
        QTest::addColumn<QString>("opens"); // empty: no button
        QTest::newRow("https download") << "https://dl.example/q.tar.gz" << "" << "https://dl.example/q.tar.gz";
        QTest::newRow("http with port") << "http://127.0.0.1:2026/downloads/q.tar.gz" << ""
                                        << "http://127.0.0.1:2026/downloads/q.tar.gz";
        // QUrl lowers the case of the scheme and host when it parses, so the expected text differs
        // from the input.
        QTest::newRow("scheme in capitals") << "HTTPS://Dl.Example/q" << "" << "https://dl.example/q";
        QTest::newRow("package link when no download")
            << "" << "https://dl.example/q.apk" << "https://dl.example/q.apk";
        QTest::newRow("download link wins over package link")
            << "https://dl.example/a" << "https://dl.example/b" << "https://dl.example/a";
        // The link is chosen before it is checked: a download link that is not empty wins, and
        // when it is then refused, the package link is not tried.
        QTest::newRow("unopenable download hides a good package link")
            << "file:///tmp/q.tar.gz" << "https://dl.example/b" << "";
        QTest::newRow("no link") << "" << "" << "";
        QTest::newRow("file") << "file:///etc/passwd" << "" << "";
        QTest::newRow("ftp") << "ftp://dl.example/q.tar.gz" << "" << "";
        QTest::newRow("script") << "javascript:alert(1)" << "" << "";
        QTest::newRow("no host") << "https://" << "" << "";
        QTest::newRow("space in host") << "http://dl exa.mple/q" << "" << "";
        QTest::newRow("unclosed address literal") << "http://[::1/q" << "" << "";
    }
    void openableLink()
    {
        QFETCH(QString, download);
        QFETCH(QString, apk);
        QFETCH(QString, opens);
        const std::optional<QUrl> url = openableDownloadUrl(offer("linux", true, 3, download, apk));
        // Comparing presence first covers the refused rows, which have no URL to compare below.
        QCOMPARE(url.has_value(), !opens.isEmpty());
        if (url)
            QCOMPARE(url->toString(), opens);
    }

    // The functions under test are called here while the rows are built; the texts slot only
    // compares two finished strings.
    void texts_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        // The link "x" is a filler, as none of the expected texts contains it.
        AppUpdateInfo withNotes = offer("linux", true, 3, "x");
        withNotes.changelog = QStringLiteral("修复若干问题");
        AppUpdateInfo noName = offer("linux", true, 12, "x");
        noName.versionName.clear();
        // The middle dot and the spaces round it belong to the changelog part; the next row shows
        // that they vanish with it.
        QTest::newRow("newer with changelog") << newerVersionHint(withNotes)
                                              << QString::fromUtf8("发现新版本 v1.0.2 (Build 3) \u00B7 修复若干问题");
        QTest::newRow("newer without changelog") << newerVersionHint(offer("linux", true, 3, "x"))
                                                 << QString::fromUtf8("发现新版本 v1.0.2 (Build 3)");
        // A missing name leaves the bare "v" in place, and the build number still tells the
        // versions apart.
        QTest::newRow("newer without a name") << newerVersionHint(noName)
                                              << QString::fromUtf8("发现新版本 v (Build 12)");
        QTest::newRow("up to date") << upToDateHint("1.0.1", 2) << QString::fromUtf8("当前已是最新版本 v1.0.1 (Build 2)");
        QTest::newRow("up to date, negative build")
            << upToDateHint("1.0.1", -4) << QString::fromUtf8("当前已是最新版本 v1.0.1 (Build -4)");
        QTest::newRow("failure") << failureHint(QStringLiteral("没有该平台的版本"))
                                 << QString::fromUtf8("检查更新失败：没有该平台的版本");
        QTest::newRow("checking") << checkingHint() << QString::fromUtf8("正在检查 Linux 最新版本…");
        QTest::newRow("version line") << versionLine("1.0.1", 2)
                                      << QString::fromUtf8("v1.0.1 (Build 2) · 原生 Qt Quick + libmpv (Linux)");
        QTest::newRow("client name") << clientName() << QString::fromUtf8("澜映 Linux 客户端");
        QTest::newRow("check idle") << checkButtonTitle(false) << QString::fromUtf8("检查更新");
        QTest::newRow("check running") << checkButtonTitle(true) << QString::fromUtf8("检查中…");
        QTest::newRow("download") << downloadTitle("1.0.2") << QString::fromUtf8("下载 v1.0.2");
        // As in the hint, an empty name leaves just the "v".
        QTest::newRow("download without a name") << downloadTitle("") << QString::fromUtf8("下载 v");
    }
    void texts()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }
};

// Runs on QCoreApplication, so no display is needed; code that needs a GUI application cannot be
// tested from here.
QTEST_GUILESS_MAIN(TestProfileServerFormat)
#include "tst_profile_server_format.moc"
