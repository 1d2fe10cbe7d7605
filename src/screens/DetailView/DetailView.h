#pragma once

#include "ApiModels.h"

#include "ScreenModel.h"

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The detail screen's model for one target (a catalogue title or a resource-site item), with a
// fresh view state: loading, nothing loaded, nothing selected, no error. Building it does no
// input or output; the screen loads its target once shown and again when the target changes.
class DetailView : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DetailTarget target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY viewStateChanged)
    Q_PROPERTY(bool quickPlaying READ quickPlaying NOTIFY viewStateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY viewStateChanged)
    Q_PROPERTY(QStringList argumentLines READ argumentLines NOTIFY targetChanged)
public:
    // The episode grid: adaptive columns 98 to 140 wide, 10 apart.
    static constexpr int episodeColumnMinWidth = 98;
    static constexpr int episodeColumnMaxWidth = 140;
    static constexpr int episodeColumnSpacing = 10;

    explicit DetailView(QObject *parent = nullptr);

    const DetailTarget &target() const { return m_target; }
    void setTarget(const DetailTarget &target);

    bool loading() const { return m_loading; }
    bool quickPlaying() const { return m_quickPlaying; }
    QString errorText() const { return m_errorText; }
    QStringList argumentLines() const;

signals:
    void targetChanged();
    void viewStateChanged();

private:
    DetailTarget m_target;
    bool m_loading = true;
    bool m_quickPlaying = false;
    QString m_errorText;
};
