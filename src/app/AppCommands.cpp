/*
 * Turns portable key sequences into the platform's own notation and tells macOS apart at compile
 * time.
 */
#include "AppCommands.h"

AppCommands::AppCommands(QObject *parent) : QObject(parent) {}

QString AppCommands::nativeText(const QString &portable)
{
    return QKeySequence(portable, QKeySequence::PortableText).toString(QKeySequence::NativeText);
}

bool AppCommands::nativeMenuBar()
{
#ifdef Q_OS_MACOS
    return true;
#else
    return false;
#endif
}
