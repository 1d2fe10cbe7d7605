/*
 * Maps a route case to the resource address of its QML screen, and a shared view's name to its
 * own. An address is returned only when the resource exists, so a missing view yields an empty
 * QUrl.
 */
#include "ScreenCatalog.h"

#include "MacRouteKind.h"

#include <QFile>

ScreenCatalog::ScreenCatalog(QObject *parent) : QObject(parent) {}

QString ScreenCatalog::modelName(int kind)
{
    switch (kind) {
    case MacRouteKind::Home: return QStringLiteral("HomeView");
    case MacRouteKind::Category: return QStringLiteral("CategoryView");
    case MacRouteKind::Search: return QStringLiteral("SearchView");
    case MacRouteKind::Detail: return QStringLiteral("DetailView");
    case MacRouteKind::Profile: return QStringLiteral("ProfileView");
    case MacRouteKind::Player: return QStringLiteral("PlayerView");
    default: return {};
    }
}

QUrl ScreenCatalog::screenUrl(int kind)
{
    const QString name = modelName(kind);
    if (name.isEmpty())
        return {};
    QString screen = name;
    // Relies on every name from modelName() ending in "View"; another ending would lose its last
    // four letters.
    screen.replace(screen.size() - 4, 4, QStringLiteral("Screen")); // HomeView -> HomeScreen
    const QString path = QStringLiteral("/Quorlin/screens/%1/%2.qml").arg(name, screen);
    if (!QFile::exists(QLatin1Char(':') + path))
        return {};
    return QUrl(QStringLiteral("qrc:") + path);
}

QUrl ScreenCatalog::sharedViewUrl(const QString &name)
{
    // The order matters: a name present in both folders resolves to the one in theme.
    for (const char *folder : {"theme", "components"}) {
        const QString path = QStringLiteral("/Quorlin/%1/%2.qml").arg(QLatin1String(folder), name);
        if (QFile::exists(QLatin1Char(':') + path))
            return QUrl(QStringLiteral("qrc:") + path);
    }
    return {};
}
