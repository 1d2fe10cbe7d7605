#pragma once

#include "ScreenModel.h"

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The account, library and settings screen's model with a fresh view state: the first tab,
// an empty login form and server field, no lists loaded, no update check. Building it does no
// input or output; the member, the lists and the server address are read once it is shown.
class ProfileView : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int selectedTab READ selectedTab NOTIFY viewStateChanged)
    Q_PROPERTY(QString email READ email NOTIFY viewStateChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY viewStateChanged)
    Q_PROPERTY(QString serverField READ serverField NOTIFY viewStateChanged)
    Q_PROPERTY(bool manageMode READ manageMode NOTIFY viewStateChanged)
    Q_PROPERTY(bool checkingUpdate READ checkingUpdate NOTIFY viewStateChanged)
    Q_PROPERTY(QStringList argumentLines READ argumentLines CONSTANT)
public:
    using ScreenModel::ScreenModel;

    int selectedTab() const { return m_selectedTab; }
    QString email() const { return m_email; }
    QString statusText() const { return m_statusText; }
    QString serverField() const { return m_serverField; }
    bool manageMode() const { return m_manageMode; }
    bool checkingUpdate() const { return m_checkingUpdate; }
    QStringList argumentLines() const { return {QStringLiteral("打开方式：无参数")}; }

signals:
    void viewStateChanged();

private:
    int m_selectedTab = 0;
    QString m_email;
    QString m_statusText;
    QString m_serverField;
    bool m_manageMode = false;
    bool m_checkingUpdate = false;
};
