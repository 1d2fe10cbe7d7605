#pragma once

// Stands in for the desktop's default browser: installed as the URL handler of the http,
// https and file schemes, it records every address the client asks the desktop to open.

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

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
