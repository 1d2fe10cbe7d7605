#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The cases of a route, in declaration order (the order also feeds the route's hash).
namespace MacRouteKind {
Q_NAMESPACE
QML_ELEMENT

enum Kind {
    Home = 0,
    Category = 1,
    Search = 2,
    Detail = 3,
    Profile = 4,
    Player = 5,
};
Q_ENUM_NS(Kind)

inline constexpr int count = 6;

} // namespace MacRouteKind
