#pragma once

// Helpers of the server and version card's tests.

#include <QDesktopServices>
#include <QDir>
#include <QList>
#include <QObject>
#include <QQuickWindow>
#include <QString>
#include <QUrl>
#include <QtTest>

// Stands in for the desktop's default browser: installed as the URL handler of the http,
// https and file schemes, it records every address the client asks the desktop to open.

class UrlOpenRecorder : public QObject
{
    Q_OBJECT
public:
    UrlOpenRecorder()
    {
        for (const char *scheme : schemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "openUrl");
    }
    ~UrlOpenRecorder() override
    {
        for (const char *scheme : schemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    QList<QUrl> opened;

public slots:
    void openUrl(const QUrl &url) { opened << url; }

private:
    static constexpr const char *schemes[] = {"http", "https", "file"};
};

// Saves what the window shows as a test artefact (build folder, test-artifacts/<name>.png).
inline void saveArtefact(QQuickWindow *window, const QString &name)
{
    const QString dir = QStringLiteral(QUORLIN_BINARY_DIR "/test-artifacts");
    QDir().mkpath(dir);
    QVERIFY(window->grabWindow().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}
