#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// Where the root view finds the screen of each route case: the screen model <Name>View has its
// QML view at qrc:/Quorlin/screens/<Name>View/<Name>Screen.qml (HomeView:
// screens/HomeView/HomeScreen.qml).
class ScreenCatalog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit ScreenCatalog(QObject *parent = nullptr);

    // The screen model's name for a route case ("HomeView", ..., "PlayerView"); empty for an
    // unknown case.
    Q_INVOKABLE static QString modelName(int kind);
    // The screen's QML address; empty for an unknown case.
    Q_INVOKABLE static QUrl screenUrl(int kind);
    // The address of a shared QML view (theme/ or components/) by its name; empty for an
    // unknown name.
    Q_INVOKABLE static QUrl sharedViewUrl(const QString &name);
};
