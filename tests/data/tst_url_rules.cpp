/*
 * Checks the origin comparison on pairs of addresses. Two addresses match when scheme, host and
 * effective port agree and the scheme is http or https; path, query, fragment and user info play
 * no part. Each row runs through the string overload in both orders and then through the QUrl
 * overload, so the two overloads cannot drift apart unnoticed.
 */
#include "UrlRules.h"

#include <QUrl>
#include <QtTest>

using namespace quorlin::url;

// Which addresses share an origin: the rule that decides whether the bearer token goes along
// (a redirect, a server switch).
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
        // A missing port stands for the scheme's default, here 443.
        QTest::newRow("https port spelled out") << "https://a.example" << "https://a.example:443" << true;
        QTest::newRow("http port spelled out") << "http://a.example:80/api" << "http://a.example" << true;
        QTest::newRow("host case") << "https://A.example" << "https://a.example/x" << true;
        QTest::newRow("scheme case") << "HTTP://a.example" << "http://a.example" << true;
        QTest::newRow("user info ignored") << "http://u:p@127.0.0.1:8080" << "http://127.0.0.1:8080/x" << true;
        QTest::newRow("scheme") << "http://a.example" << "https://a.example" << false;
        // Host and effective port agree, so the scheme alone has to tell these apart.
        QTest::newRow("http on 443 is not https") << "http://a.example:443" << "https://a.example" << false;
        QTest::newRow("https on 80 is not http") << "https://a.example:80" << "http://a.example" << false;
        QTest::newRow("host") << "https://a.example" << "https://b.example" << false;
        QTest::newRow("subdomain") << "https://a.example" << "https://api.a.example" << false;
        QTest::newRow("port") << "http://127.0.0.1:8080" << "http://127.0.0.1:8081" << false;
        QTest::newRow("other default port") << "https://a.example" << "https://a.example:8443" << false;
        // Identical text is not enough: schemes other than http and https share no origin, even
        // with themselves.
        QTest::newRow("ftp, same address") << "ftp://a.example" << "ftp://a.example" << false;
        QTest::newRow("ws, same address") << "ws://a.example:80" << "ws://a.example:80" << false;
        QTest::newRow("file, same path") << "file:///tmp/x" << "file:///tmp/x" << false;
        QTest::newRow("ftp against http") << "ftp://a.example:80" << "http://a.example" << false;
        // Without a scheme this parses as a relative path and has no host.
        QTest::newRow("no scheme") << "a.example" << "a.example" << false;
        QTest::newRow("empty") << "" << "" << false;
        // Ports end at 65535, so QUrl treats both addresses as invalid.
        QTest::newRow("bad port") << "http://a.example:99999" << "http://a.example:99999" << false;
    }
    void sameOrigin()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        // Qualified because the slot of the same name hides the function.
        QCOMPARE(quorlin::url::sameOrigin(a, b), same);
        QCOMPARE(quorlin::url::sameOrigin(b, a), same);
        QCOMPARE(quorlin::url::sameOrigin(QUrl(a), QUrl(b)), same);
    }
};

QTEST_GUILESS_MAIN(TestUrlRules)
#include "tst_url_rules.moc"
