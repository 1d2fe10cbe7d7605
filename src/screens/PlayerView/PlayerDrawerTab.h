#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The tabs of the player's side drawer, in order; `activeDrawer` holds one, or None while the
// drawer is closed.
namespace PlayerDrawerTab {
Q_NAMESPACE
QML_ELEMENT
enum Tab { None = -1, Episodes = 0, Sources, Speed, Related };
Q_ENUM_NS(Tab)
} // namespace PlayerDrawerTab
