#pragma once

// Every endpoint of the content service over the catalogue, the member store, the clips and
// the drawn artwork, plus the faults that tests ask for on the command line and the request
// log. Answers are written key by key in the service's envelope.

#include "Artwork.h"
#include "Catalogue.h"
#include "HttpServer.h"
#include "MediaLibrary.h"
#include "MemberStore.h"

#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <functional>
#include <memory>

struct FaultRule
{
    enum class Kind { Latency, Status, Malformed, Hang };
    Kind kind;
    QRegularExpression pattern;  // matched against the path without the leading "/"
    int value = 0;               // milliseconds or an HTTP status

    // "PATTERN=VALUE" (or only "PATTERN" for the kinds without a value). '*' matches any run
    // of characters, '/' included; '?' one character.
    static bool parse(Kind kind, const QString &text, FaultRule *rule, QString *error);
};

struct ServiceOptions
{
    QString email;
    QString password;
    QList<FaultRule> faults;
    QStringList hangingSites;  // sites whose search never answers
    QHash<QString, int> siteLatency;  // site key -> ms before its search and item answers
    QHash<QString, int> siteFailure;  // site key -> HTTP status of its search and item answers
    QStringList versionPlatforms;     // platforms offered a version; empty: "mac" only
    bool anonymousHistory = false;
    bool emptyMember = false;
    int versionCode = 2;
    QString versionName = QStringLiteral("1.0.2");
};

class ContentService
{
public:
    ContentService(Catalogue catalogue, ServiceOptions options, MediaLibrary *media);

    void setBaseUrl(const QString &base);  // "http://127.0.0.1:PORT", once the port is known
    bool openLog(const QString &path, QString *error);

    void handle(const HttpRequest &request, HttpResponder respond);

private:
    void logRequest(const HttpRequest &request);
    void route(const HttpRequest &request, HttpResponder respond);
    void routeApi(const HttpRequest &request, const QString &path, const HttpResponder &respond);
    void serveMedia(const HttpRequest &request, const QString &rest, HttpResponder respond);
    HttpResponse serveImage(const QString &rest);
    void respondAsSite(const QJsonObject &body, const HttpResponder &respond, std::function<HttpResponse()> answer) const;

    // Answers.
    QJsonObject filmCard(const CatalogueTitle &t) const;
    QJsonObject dramaItem(const SiteItem &i) const;
    QJsonObject siteInfo(const CatalogueSite &s) const;
    QJsonArray episodes(const SiteItem &i) const;
    QJsonArray matchesFor(const CatalogueTitle &t) const;
    QJsonObject channelJson(const ChannelInfo &c) const;
    QString posterUrl(qint64 titleId) const;
    QString backdropUrl(qint64 titleId) const;
    QString episodeUrl(const SiteItem &i, int number) const;
    QString bearer(const HttpRequest &request) const;

    HttpResponse home(const HttpRequest &r) const;
    HttpResponse channels() const;
    HttpResponse films(const HttpRequest &r) const;
    HttpResponse search(const HttpRequest &r) const;
    HttpResponse filmDetail(const HttpRequest &r, const CatalogueTitle *t) const;
    HttpResponse vodSearch(const QJsonObject &body) const;
    HttpResponse vodMatch(const QJsonObject &body) const;
    HttpResponse vodDetail(const QJsonObject &body) const;
    HttpResponse vodParse(const QJsonObject &body) const;
    HttpResponse appVersion(const HttpRequest &r) const;
    QString downloadFile(const QString &platform) const;
    static QByteArray downloadBody(const QString &file);
    HttpResponse member(const HttpRequest &r, const QString &path, const QJsonObject &body);

    void seedMember();

    Catalogue m_catalogue;
    ServiceOptions m_options;
    MediaLibrary *m_media;
    MemberStore m_members;
    Artwork m_artwork;
    QString m_base;
    std::unique_ptr<QFile> m_log;
};

QByteArray envelope(const QJsonValue &data, int code = 0, const QString &msg = QStringLiteral("success"));
HttpResponse okAnswer(const QJsonValue &data);
HttpResponse errorAnswer(int httpStatus, int code, const QString &msg);
