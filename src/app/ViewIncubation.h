#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QTimer>

// Builds the QML objects that are created in the background (asynchronous Loaders and what
// they hold) while the window starts: one slice of at most `sliceMs` on each turn of the event
// loop while objects wait, so network answers, input and the launch splash's frames are
// handled between slices. Qt's own controller for a window builds only in a third of each
// frame while an animation runs, which leaves the GUI thread idle most of the time at start-up.
// Once the start is over, handOver() gives the building back to Qt's controller (tuned for
// smooth scrolling and animation) as soon as nothing waits.
class ViewIncubationController : public QObject, public QQmlIncubationController
{
    Q_OBJECT
public:
    static constexpr int sliceMs = 12;

    explicit ViewIncubationController(QObject *parent = nullptr);

    // Makes `next` the controller of `engine` (whose controller this is) once no object waits
    // (at once if none does).
    void handOver(QQmlEngine *engine, QQmlIncubationController *next);

protected:
    void incubatingObjectCountChanged(int count) override;

private:
    void incubateSlice();
    void handOverIfIdle();

    QTimer m_turn;
    QPointer<QQmlEngine> m_engine;
    QQmlIncubationController *m_next = nullptr;
};
