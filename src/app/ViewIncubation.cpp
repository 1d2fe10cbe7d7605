/*
 * Drives QML incubation from a zero-interval single-shot timer that is rearmed while objects wait,
 * and passes the engine to the controller given to handOver() once none do.
 */
#include "ViewIncubation.h"

ViewIncubationController::ViewIncubationController(QObject *parent) : QObject(parent)
{
    m_turn.setSingleShot(true);
    m_turn.setInterval(0);
    connect(&m_turn, &QTimer::timeout, this, &ViewIncubationController::incubateSlice);
}

void ViewIncubationController::handOver(QQmlEngine *engine, QQmlIncubationController *next)
{
    m_engine = engine;
    m_next = next;
    handOverIfIdle();
}

void ViewIncubationController::incubatingObjectCountChanged(int count)
{
    if (count > 0 && !m_turn.isActive())
        m_turn.start();
}

void ViewIncubationController::incubateSlice()
{
    incubateFor(sliceMs);
    if (incubatingObjectCount() > 0)
        m_turn.start();
    else
        handOverIfIdle();
}

void ViewIncubationController::handOverIfIdle()
{
    // Before handOver() has run there is no next controller, so running idle leaves this one in
    // place.
    if (!m_next || !m_engine || incubatingObjectCount() > 0)
        return;
    // Only while this is still the engine's controller.
    if (m_engine->incubationController() == this)
        m_engine->setIncubationController(m_next);
    m_turn.stop();
    // Cleared so that later idle calls return early.
    m_next = nullptr;
}
