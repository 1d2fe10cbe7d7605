#include "DetailView.h"

DetailView::DetailView(QObject *parent) : ScreenModel(parent) {}

void DetailView::setTarget(const DetailTarget &target)
{
    if (m_target == target)
        return;
    m_target = target;
    emit targetChanged();
}

QStringList DetailView::argumentLines() const
{
    if (m_target.isFilm()) {
        return {QStringLiteral("片名：%1").arg(m_target.title),
                QStringLiteral("影片编号：%1").arg(m_target.id),
                QStringLiteral("豆瓣编号：%1").arg(m_target.doubanId)};
    }
    return {QStringLiteral("名称：%1").arg(m_target.item.name),
            QStringLiteral("资源站：%1（%2）").arg(m_target.source.name, m_target.source.key),
            QStringLiteral("条目编号：%1").arg(m_target.item.id)};
}
