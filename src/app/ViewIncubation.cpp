#include "ViewIncubation.h"

ViewIncubationController::ViewIncubationController(QObject *parent) : QObject(parent)
{
    m_turn.setSingleShot(true);
    m_turn.setInterval(0);
    connect(&m_turn, &QTimer::timeout, this, &ViewIncubationController::incubateSlice);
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
}
