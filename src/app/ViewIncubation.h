#pragma once

#include <QObject>
#include <QQmlIncubationController>
#include <QTimer>

// Builds the QML objects that are created in the background (asynchronous Loaders and what
// they hold) in slices of the GUI thread's time: one slice of at most `sliceMs` on each turn
// of the event loop while objects wait, so network answers, input and the frames of the
// window (the launch splash animating) are handled between slices. Qt's own controller for a
// window builds only a third of each frame while an animation runs, which leaves the
// GUI thread idle most of the time at start-up.
class ViewIncubationController : public QObject, public QQmlIncubationController
{
    Q_OBJECT
public:
    static constexpr int sliceMs = 12;

    explicit ViewIncubationController(QObject *parent = nullptr);

protected:
    void incubatingObjectCountChanged(int count) override;

private:
    void incubateSlice();

    QTimer m_turn;
};
