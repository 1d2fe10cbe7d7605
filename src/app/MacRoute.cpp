/*
 * Builds the routes that carry data and defines when two routes are the same. Equality and hash
 * look at the kind first, then only at the payload belonging to that kind, which lets AppState
 * tell a real change of screen from a mere stack change.
 */
#include "MacRoute.h"

#include "TextRules.h"

#include <QHashFunctions>

MacRoute MacRoute::category(QString channelPath, QString title)
{
    MacRoute r(Kind::Category);
    r.m_channelPath = std::move(channelPath);
    r.m_title = std::move(title);
    return r;
}

MacRoute MacRoute::detail(DetailTarget target)
{
    MacRoute r(Kind::Detail);
    r.m_target = std::move(target);
    return r;
}

MacRoute MacRoute::player(PlaybackRequest request)
{
    MacRoute r(Kind::Player);
    r.m_request = std::move(request);
    return r;
}

bool operator==(const MacRoute &a, const MacRoute &b)
{
    if (a.m_kind != b.m_kind)
        return false;
    switch (a.m_kind) {
    case MacRoute::Kind::Category:
        return quorlin::text::textEquals(a.m_channelPath, b.m_channelPath)
            && quorlin::text::textEquals(a.m_title, b.m_title);
    case MacRoute::Kind::Detail:
        return a.m_target == b.m_target;
    case MacRoute::Kind::Player:
        return a.m_request == b.m_request;
    // Kinds without a payload case are equal by kind alone, so two home routes compare equal.
    default:
        return true;
    }
}

size_t qHash(const MacRoute &route, size_t seed) noexcept
{
    // Must cover no field that operator== ignores, since equal routes need equal hashes; textHash
    // is therefore used where equality uses textEquals.
    QtPrivate::QHashCombine combine;
    seed = combine(seed, static_cast<int>(route.kind()));
    switch (route.kind()) {
    case MacRoute::Kind::Category:
        seed = combine(seed, quorlin::text::textHash(route.channelPath()));
        seed = combine(seed, quorlin::text::textHash(route.title()));
        break;
    case MacRoute::Kind::Detail:
        seed = combine(seed, qHash(route.target()));
        break;
    case MacRoute::Kind::Player:
        seed = combine(seed, qHash(route.request()));
        break;
    default:
        break;
    }
    return seed;
}
