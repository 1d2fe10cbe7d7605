/*
 * Turns typed or received address text into absolute addresses and decides whether two addresses
 * share an origin. serverURLProblem parses the result of normalizeServerURL, so it judges the
 * address in its normalised form. Blank text becomes the built-in address in normalizeServerURL
 * but stays empty in resolveURL.
 */
#include "UrlRules.h"

#include "BuildConfig.h"
#include "TextRules.h"

#include <QUrl>

namespace quorlin::url {

using quorlin::text::trimmed;

QString defaultServerURL()
{
    QString url = trimmed(QString::fromUtf8(quorlin::build::defaultServerUrl));
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

QString normalizeServerURL(const QString &text)
{
    QString url = trimmed(text);
    if (url.isEmpty())
        return defaultServerURL();
    if (!url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://")))
        url.prepend(QLatin1String("https://"));
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

namespace {

// The scheme an address starts with when it names one with "://"; "" when it names none.
// "localhost:8080" and "example.com" name none.
QString schemeOf(const QString &text)
{
    const qsizetype colon = text.indexOf(QLatin1String("://"));
    // Covers both no "://" at all (-1) and nothing in front of it (0).
    if (colon < 1)
        return QString();
    for (qsizetype i = 0; i < colon; ++i) {
        const char16_t c = text[i].unicode();
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        const bool other = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
        if (!letter && !(i > 0 && other))
            return QString();
    }
    return text.left(colon);
}

} // namespace

std::optional<QString> serverURLProblem(const QString &text)
{
    const QString t = trimmed(text);
    if (t.isEmpty())
        return std::nullopt;
    const QString scheme = schemeOf(t);
    if (!scheme.isEmpty() && scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QStringLiteral("仅支持 http:// 或 https:// 开头的服务器地址");
    const QUrl url(normalizeServerURL(t), QUrl::StrictMode);
    if (!url.isValid())
        return QStringLiteral("服务器地址无效");
    if (url.host().isEmpty())
        return QStringLiteral("服务器地址缺少主机名");
    return std::nullopt;
}

QString resolveURL(const QString &text, const QString &serverURL)
{
    const QString t = trimmed(text);
    if (t.isEmpty())
        return QString();
    if (t.startsWith(QLatin1String("http://")) || t.startsWith(QLatin1String("https://")))
        return t;
    // Must come before the single "/" test, which would match "//host/path" too and append it to
    // the server address.
    if (t.startsWith(QLatin1String("//")))
        return QStringLiteral("https:") + t;
    if (t.startsWith(QLatin1Char('/')))
        return serverURL + t;
    return serverURL + QLatin1Char('/') + t;
}

namespace {

// The port a web address of this scheme uses when it names none; -1 for other schemes.
int defaultPort(const QUrl &u)
{
    const QString scheme = u.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return 443;
    if (scheme == QLatin1String("http"))
        return 80;
    return -1;
}

} // namespace

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    if (!a.isValid() || !b.isValid())
        return false;
    const int portA = defaultPort(a);
    const int portB = defaultPort(b);
    if (portA < 0 || portB < 0)
        return false;
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(portA) == b.port(portB);
}

bool sameOrigin(const QString &a, const QString &b)
{
    // An empty text parses to an invalid QUrl, so two empty texts do not match.
    return sameOrigin(QUrl(a), QUrl(b));
}

} // namespace quorlin::url
