#include "CategoryView.h"

#include "AppState.h"

CategoryView::CategoryView(QObject *parent) : QObject(parent) {}

CategoryView::CategoryView(AppState *appState, const QString &channelPath,
                           const QString &channelTitle, QObject *parent)
    : QObject(parent), m_appState(appState), m_channelPath(channelPath),
      m_channelTitle(channelTitle)
{
}

void CategoryView::setAppState(AppState *appState)
{
    if (m_appState == appState)
        return;
    m_appState = appState;
    emit appStateChanged();
}

void CategoryView::setChannelPath(const QString &path)
{
    if (m_channelPath == path)
        return;
    m_channelPath = path;
    emit channelPathChanged();
    emit channelChanged();
}

void CategoryView::setChannelTitle(const QString &title)
{
    if (m_channelTitle == title)
        return;
    m_channelTitle = title;
    emit channelTitleChanged();
    emit channelChanged();
}

QStringList CategoryView::argumentLines() const
{
    return {QStringLiteral("频道名称：%1").arg(m_channelTitle),
            QStringLiteral("频道路径：%1").arg(m_channelPath)};
}
