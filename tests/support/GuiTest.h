#pragma once

#include "QuorlinMacApp.h"

#include <QFont>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QtGlobal>
#include <QtTest>

#include <clocale>

#include <cstdlib>
#include <cstdio>

// A GUI test draws into a real window (xcb under the suite's Xvfb, or a Wayland compositor when
// QT_QPA_PLATFORM is "wayland"). Without a display it is skipped (exit code 77, which CTest
// reports as skipped) rather than failing.
#define QUORLIN_GUI_TEST_MAIN(TestObject)                                                      \
    int main(int argc, char **argv)                                                            \
    {                                                                                          \
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {                                          \
            std::fprintf(stderr, "no DISPLAY: GUI test skipped\n");                            \
            return 77;                                                                         \
        }                                                                                      \
        if (qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("wayland"))       \
            && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {                               \
            std::fprintf(stderr, "no WAYLAND_DISPLAY: Wayland run skipped\n");                 \
            return 77;                                                                         \
        }                                                                                      \
        QuorlinMacApp::prepareProcess(); /* OpenGL, EGL on X11, as the client */              \
        QGuiApplication app(argc, argv);                                                       \
        /* the application's one font, as the client sets it */                               \
        QGuiApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC")));                   \
        std::setlocale(LC_NUMERIC, "C");                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                             \
        TestObject tc;                                                                         \
        return QTest::qExec(&tc, argc, argv);                                                  \
    }
