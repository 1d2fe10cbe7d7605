/*
 * Provokes the same refused local connection before and after installing the translation and looks
 * at the script of the error text. The order matters: the first reading proves that the Chinese
 * comes from the installation.
 */
#include "QuorlinMacApp.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QtTest>

// Qt's own texts, network errors among them, read in Chinese once the application has
// installed Qt's zh_CN translation.
class TestTranslation : public QObject
{
    Q_OBJECT

    static QString refusedText()
    {
        // A port that was just free: nobody listens there.
        QTcpServer probe;
        // Port 0 lets the system pick a free port; its number must be read before close().
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        QNetworkAccessManager network;
        QNetworkReply *reply = network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port))));
        QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000);
        // Copied out before the reply is deleted.
        const QString text = reply->errorString();
        delete reply;
        return text;
    }
    static bool hasChinese(const QString &text)
    {
        // One CJK ideograph is enough, since a translated message may still contain Latin text.
        for (const QChar c : text)
            if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
                return true;
        return false;
    }

private slots:
    void networkErrorsReadInChinese()
    {
        const QString before = refusedText();
        // An empty text would also pass as "not Chinese", so it is ruled out first.
        QVERIFY2(!before.isEmpty() && !hasChinese(before), qPrintable(before));
        QVERIFY(QuorlinMacApp::installQtTranslation(QCoreApplication::instance()));
        const QString after = refusedText();
        QVERIFY2(hasChinese(after), qPrintable(after));
    }
};

QTEST_GUILESS_MAIN(TestTranslation)
#include "tst_translation.moc"
