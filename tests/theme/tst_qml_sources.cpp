#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// The views as the QML module ships them: text takes the application font (set once at
// start-up) unless it is monospaced, and colours come from QuorlinColors. The brand mark and the
// splash in theme/ draw with colours of their own and are left out of the colour check.
class TestQmlSources : public QObject
{
    Q_OBJECT

    struct Line
    {
        QString file;
        int number;
        QString text;
    };
    QList<Line> m_lines;
    QStringList m_files;

    // Every line of `re` in the module's views, as "file:line: text", comment lines left out.
    QStringList offending(const QRegularExpression &re, bool skipTheme) const
    {
        QStringList found;
        for (const Line &line : m_lines) {
            if (skipTheme && line.file.startsWith(QLatin1String(":/Quorlin/theme/")))
                continue;
            const QString code = line.text.trimmed();
            if (code.startsWith(QLatin1String("//")))
                continue;
            if (re.match(code).hasMatch())
                found << QStringLiteral("%1:%2: %3").arg(line.file).arg(line.number).arg(code);
        }
        return found;
    }

private slots:
    void initTestCase()
    {
        QDirIterator it(QStringLiteral(":/Quorlin"), {QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            m_files << path;
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i)
                m_lines.append({path, i + 1, lines.at(i)});
        }
        // The scan reads the shipped views, not an empty or moved folder.
        QVERIFY2(m_files.contains(QStringLiteral(":/Quorlin/screens/DetailView/DetailScreen.qml")),
                 qPrintable(m_files.join(QLatin1Char(' '))));
        QVERIFY(m_files.contains(QStringLiteral(":/Quorlin/theme/SplashOverlay.qml")));
    }

    void textTakesTheApplicationFont()
    {
        static const QRegularExpression family(
            QStringLiteral("\\bfont\\.family\\s*:(?!\\s*\"monospace\"\\s*(;|$))"));
        const QStringList found = offending(family, false);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    void coloursComeFromTheTokens()
    {
        static const QRegularExpression literal(
            QStringLiteral("[\"\\x27]#[0-9A-Fa-f]{3,8}[\"\\x27]|\\bQt\\.(rgba|rgb|hsla|hsva)\\s*\\("));
        const QStringList found = offending(literal, true);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestQmlSources)
#include "tst_qml_sources.moc"
