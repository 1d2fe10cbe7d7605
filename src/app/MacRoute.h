#pragma once

#include "ApiModels.h"
#include "MacRouteKind.h"

#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <cstddef>

// One screen of the navigation stack with what that screen needs: `home`, `category` (channel
// path and title), `search`, `detail` (a DetailTarget), `profile` or `player` (a
// PlaybackRequest). A plain value; equal when the case and that case's payload are equal
// (texts by canonical equivalence, the target and the request by their own equality, so two
// player routes are equal only when they carry the same request).
struct MacRoute
{
    Q_GADGET
    QML_VALUE_TYPE(macRoute)
    Q_PROPERTY(int kind READ kindValue)
    Q_PROPERTY(QString channelPath READ channelPath)
    Q_PROPERTY(QString title READ title)
    Q_PROPERTY(DetailTarget target READ target)
    Q_PROPERTY(PlaybackRequest request READ request)
public:
    using Kind = MacRouteKind::Kind;

    MacRoute() = default; // home

    static MacRoute home() { return {}; }
    static MacRoute category(QString channelPath, QString title);
    static MacRoute search() { return MacRoute(Kind::Search); }
    static MacRoute detail(DetailTarget target);
    static MacRoute profile() { return MacRoute(Kind::Profile); }
    static MacRoute player(PlaybackRequest request);

    Kind kind() const { return m_kind; }
    int kindValue() const { return m_kind; }
    bool is(Kind k) const { return m_kind == k; }

    // Payloads; each is the default value for the other cases.
    const QString &channelPath() const { return m_channelPath; }
    const QString &title() const { return m_title; }
    const DetailTarget &target() const { return m_target; }
    const PlaybackRequest &request() const { return m_request; }

    friend bool operator==(const MacRoute &a, const MacRoute &b);
    friend bool operator!=(const MacRoute &a, const MacRoute &b) { return !(a == b); }

private:
    explicit MacRoute(Kind kind) : m_kind(kind) {}

    Kind m_kind = Kind::Home;
    QString m_channelPath;
    QString m_title;
    DetailTarget m_target;
    PlaybackRequest m_request;
};

// Feeds the case's position first, then the case's payload fields in order.
size_t qHash(const MacRoute &route, size_t seed = 0) noexcept;
