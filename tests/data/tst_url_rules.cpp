/*
 * Runs two tables of addresses through the URL functions and compares each answer with the one
 * written in the row. Qt Test pairs a slot with the `_data` slot of the same name and calls it
 * once per row, so a failure names its row and the others still run. One table covers
 * `sameOrigin`; the other covers `serverURLProblem` and, for addresses it accepts,
 * `normalizeServerURL`. No network or shared state is involved, so rows can be added in any order.
 */
#include "UrlRules.h"

#include <QUrl>
#include <QtTest>

using namespace quorlin::url;

// Which addresses share an origin: the rule that decides whether the bearer token goes along
// (a redirect, a server switch); which addresses the server field takes.
class TestUrlRules : public QObject
{
    Q_OBJECT
private slots:
    void sameOrigin_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("identical") << "https://a.example" << "https://a.example" << true;
        QTest::newRow("path and query differ") << "https://a.example/x?q=1" << "https://a.example/y#f" << true;
        // A missing port counts as the scheme's default: here 443 on both sides.
        QTest::newRow("https port spelled out") << "https://a.example" << "https://a.example:443" << true;
        QTest::newRow("http port spelled out") << "http://a.example:80/api" << "http://a.example" << true;
        QTest::newRow("host case") << "https://A.example" << "https://a.example/x" << true;
        QTest::newRow("scheme case") << "HTTP://a.example" << "http://a.example" << true;
        QTest::newRow("user info ignored") << "http://u:p@127.0.0.1:8080" << "http://127.0.0.1:8080/x" << true;
        QTest::newRow("scheme") << "http://a.example" << "https://a.example" << false;
        // Both sides come to port 443, so only the scheme can tell them apart.
        QTest::newRow("http on 443 is not https") << "http://a.example:443" << "https://a.example" << false;
        QTest::newRow("https on 80 is not http") << "https://a.example:80" << "http://a.example" << false;
        QTest::newRow("host") << "https://a.example" << "https://b.example" << false;
        QTest::newRow("subdomain") << "https://a.example" << "https://api.a.example" << false;
        QTest::newRow("port") << "http://127.0.0.1:8080" << "http://127.0.0.1:8081" << false;
        QTest::newRow("other default port") << "https://a.example" << "https://a.example:8443" << false;
        // Identical text is not enough: from here on, rows with equal sides still expect false,
        // since only http and https addresses can share an origin.
        QTest::newRow("ftp, same address") << "ftp://a.example" << "ftp://a.example" << false;
        QTest::newRow("ws, same address") << "ws://a.example:80" << "ws://a.example:80" << false;
        QTest::newRow("file, same path") << "file:///tmp/x" << "file:///tmp/x" << false;
        QTest::newRow("ftp against http") << "ftp://a.example:80" << "http://a.example" << false;
        // Without a scheme QUrl reads this as a relative path, so there is no host to compare.
        QTest::newRow("no scheme") << "a.example" << "a.example" << false;
        QTest::newRow("empty") << "" << "" << false;
        // 99999 is above 65535, which makes both URLs invalid; two invalid URLs must not match
        // each other.
        QTest::newRow("bad port") << "http://a.example:99999" << "http://a.example:99999" << false;
    }
    void sameOrigin()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        // The qualified name is needed: inside the class, plain `sameOrigin` finds this slot,
        // which takes no arguments. The swapped call below checks that order does not matter.
        QCOMPARE(quorlin::url::sameOrigin(a, b), same);
        QCOMPARE(quorlin::url::sameOrigin(b, a), same);
        // The QUrl overload has to agree with the string one on every row.
        QCOMPARE(quorlin::url::sameOrigin(QUrl(a), QUrl(b)), same);
    }

    // What the server field accepts: bare hosts gain "https://"; another scheme, or no host
    // after the scheme, is refused with the reason shown under the field.
    void serverAddress_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("problem"); // "" when the address is taken
        QTest::addColumn<QString>("stored");  // the normalised form when taken
        // The messages are compared in full, so a change of wording has to be made here too.
        const QString scheme = QStringLiteral("仅支持 http:// 或 https:// 开头的服务器地址");
        const QString noHost = QStringLiteral("服务器地址缺少主机名");
        const QString invalid = QStringLiteral("服务器地址无效");
        QTest::newRow("bare host") << "example.com" << "" << "https://example.com";
        QTest::newRow("bare host, port, path, slashes") << "  media.example:8080/tv/// " << ""
                                                         << "https://media.example:8080/tv";
        // A general URL parser would take "localhost" for the scheme here.
        QTest::newRow("localhost with port is no scheme") << "localhost:8080" << "" << "https://localhost:8080";
        QTest::newRow("ip with port") << "127.0.0.1:2026" << "" << "https://127.0.0.1:2026";
        QTest::newRow("http kept") << "http://a.example//" << "" << "http://a.example";
        QTest::newRow("https kept") << "https://a.example" << "" << "https://a.example";
        QTest::newRow("ipv6") << "http://[::1]:2026" << "" << "http://[::1]:2026";
        QTest::newRow("blank is the default") << "   " << "" << quorlin::url::defaultServerURL();
        QTest::newRow("ftp") << "ftp://x" << scheme << "";
        QTest::newRow("file") << "file:///etc/passwd" << scheme << "";
        QTest::newRow("javascript-like") << "javascript://x" << scheme << "";
        QTest::newRow("scheme with digits") << "h2c://a.example" << scheme << "";
        // Capitals are refused here, although `sameOrigin` ignores the case of a scheme.
        QTest::newRow("capital HTTPS") << "HTTPS://a.example" << scheme << "";
        QTest::newRow("capital Http") << "Http://a.example" << scheme << "";
        QTest::newRow("http alone") << "http://" << noHost << "";
        QTest::newRow("https alone, blanks") << "  https://  " << noHost << "";
        // Text follows the scheme, yet the host is still empty.
        QTest::newRow("port only") << "https://:8080" << noHost << "";
        QTest::newRow("user only") << "https://user@" << noHost << "";
        QTest::newRow("path only") << "https:///api" << noHost << "";
        QTest::newRow("blank in host") << "exa mple.com" << invalid << "";
        QTest::newRow("port out of range") << "http://a.example:99999" << invalid << "";
        QTest::newRow("scheme without slashes") << "https:a.example" << invalid << "";
    }
    void serverAddress()
    {
        QFETCH(QString, input);
        QFETCH(QString, problem);
        QFETCH(QString, stored);
        // An accepted address yields no value, which becomes the empty string of the table. A
        // mismatch leaves the slot at once, so the normalised form is not checked.
        QCOMPARE(serverURLProblem(input).value_or(QString()), problem);
        if (problem.isEmpty())
            QCOMPARE(normalizeServerURL(input), stored);
    }
};

QTEST_GUILESS_MAIN(TestUrlRules)
#include "tst_url_rules.moc"
