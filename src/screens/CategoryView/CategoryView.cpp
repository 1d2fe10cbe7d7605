#include "CategoryView.h"

CategoryView::CategoryView(QObject *parent) : ScreenModel(parent) {}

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
