#pragma once
// How a reload shows itself. QML: LoadMode.Shown, LoadMode.Silent.

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace LoadMode {
Q_NAMESPACE
QML_ELEMENT
enum Mode {
    Shown,  // the loading view covers a screen that has nothing to show yet
    Silent, // what is shown stays until the answer replaces it
};
Q_ENUM_NS(Mode)
} // namespace LoadMode
