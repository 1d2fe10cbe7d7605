/*
 * Binds a model to the shared state and lets its coroutines notice that they are stale: a Flow
 * keeps the epoch and counter value of its start and compares them with the live ones.
 */
#include "ScreenModel.h"

#include "AppState.h"

ScreenModel::ScreenModel(QObject *parent) : QObject(parent) {}

void ScreenModel::setAppState(AppState *state)
{
    if (m_appState == state)
        return;
    if (m_appState)
        disconnect(m_appState, nullptr, this, nullptr);
    // Stored before attach(), so client() already answers from the new state there.
    m_appState = state;
    attach(state);
    emit appStateChanged();
}

AppState *ScreenModel::appState() const
{
    return m_appState;
}

QuorlinClient *ScreenModel::client() const
{
    return m_appState ? m_appState->client() : nullptr;
}

void ScreenModel::becameCurrent()
{
    onBecameCurrent();
    emit enteredCurrent();
}

ScreenModel::Flow::operator bool() const
{
    return m_owner && m_owner->m_epoch == m_epoch && (!m_counter || *m_counter == m_generation);
}

ScreenModel::Flow ScreenModel::startFlow(quint64 &generation)
{
    Flow flow = guard();
    flow.m_counter = &generation;
    // With the counter at 4 this flow holds 5; the next start makes it 6 and this flow tests
    // false.
    flow.m_generation = ++generation;
    return flow;
}

ScreenModel::Flow ScreenModel::guard() const
{
    Flow flow;
    flow.m_owner = this;
    flow.m_epoch = m_epoch;
    return flow;
}
