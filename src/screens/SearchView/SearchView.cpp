#include "SearchView.h"

#include "AppState.h"

SearchView::SearchView(QObject *parent) : QObject(parent) {}

SearchView::SearchView(AppState *appState, QObject *parent)
    : QObject(parent), m_appState(appState)
{
}

void SearchView::setAppState(AppState *appState)
{
    if (m_appState == appState)
        return;
    m_appState = appState;
    emit appStateChanged();
}
