#include "ProfileView.h"

#include "AppState.h"

ProfileView::ProfileView(QObject *parent) : QObject(parent) {}

ProfileView::ProfileView(AppState *appState, QObject *parent)
    : QObject(parent), m_appState(appState)
{
}

void ProfileView::setAppState(AppState *appState)
{
    if (m_appState == appState)
        return;
    m_appState = appState;
    emit appStateChanged();
}
