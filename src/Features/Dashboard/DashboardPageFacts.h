#pragma once

#include "Features/Dashboard/DashboardPageViews.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// What a view needs of one page of the main window: its raw value,
// displayed title, icon and view file, and which tab shows the same view as a settings page.
class DashboardPageFacts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(QString rawValue READ rawValue NOTIFY tabChanged)
    Q_PROPERTY(QString title READ title NOTIFY tabChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY tabChanged)
    Q_PROPERTY(QString viewFile READ viewFile NOTIFY tabChanged)

public:
    explicit DashboardPageFacts(QObject *parent = nullptr);

    int tab() const { return int(m_tab); }
    void setTab(int tab);
    QString rawValue() const { return DashboardTabs::rawValue(m_tab); }
    QString title() const { return DashboardTabs::displayedTitle(m_tab); }
    QString icon() const { return DashboardTabs::icon(m_tab); }
    QString viewFile() const { return DashboardPageViews::viewFile(m_tab); }
    // The tab whose view the settings page shows, or -1 when it has its own.
    Q_INVOKABLE int tabSharingSection(int section) const;

Q_SIGNALS:
    void tabChanged();

private:
    DashboardTab m_tab = DashboardTab::Chat;
};
