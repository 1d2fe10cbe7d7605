#pragma once

#include "ScreenModel.h"

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The channel screen's model: the channel given by the route, with a fresh view state (no
// filters chosen, nothing loaded yet, page 1 of 1). Building it does no input or output; the
// channel's filters and films are loaded by the screen itself once it is shown.
class CategoryView : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString channelPath READ channelPath WRITE setChannelPath NOTIFY channelPathChanged)
    Q_PROPERTY(QString channelTitle READ channelTitle WRITE setChannelTitle NOTIFY channelTitleChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY viewStateChanged)
    Q_PROPERTY(int page READ page NOTIFY viewStateChanged)
    Q_PROPERTY(int totalPages READ totalPages NOTIFY viewStateChanged)
    Q_PROPERTY(int total READ total NOTIFY viewStateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY viewStateChanged)
    Q_PROPERTY(QStringList argumentLines READ argumentLines NOTIFY channelChanged)
public:
    explicit CategoryView(QObject *parent = nullptr);

    QString channelPath() const { return m_channelPath; }
    void setChannelPath(const QString &path);
    QString channelTitle() const { return m_channelTitle; }
    void setChannelTitle(const QString &title);

    bool loading() const { return m_loading; }
    int page() const { return m_page; }
    int totalPages() const { return m_totalPages; }
    int total() const { return m_total; }
    QString errorText() const { return m_errorText; }
    QStringList argumentLines() const;

signals:
    void channelPathChanged();
    void channelTitleChanged();
    void channelChanged();
    void viewStateChanged();

private:
    QString m_channelPath;
    QString m_channelTitle;
    bool m_loading = true;
    int m_page = 1;
    int m_totalPages = 1;
    int m_total = 0;
    QString m_errorText;
};
