#pragma once

#include "Features/Dashboard/DashboardPageViews.h"
#include "Pages/PageTable.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// What a view needs of one page of either window: its raw value, displayed
// title and icon as the window naming it shows them, its view file and
// whether the settings frame it. Setting `tab` names a page as the main
// window shows it, setting `section` as the settings window shows it.
class DashboardPageFacts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // -1 for a page only the settings show.
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY pageChanged)
    // -1 for a page only the main window shows.
    Q_PROPERTY(int section READ section WRITE setSection NOTIFY pageChanged)
    Q_PROPERTY(QString rawValue READ rawValue NOTIFY pageChanged)
    Q_PROPERTY(QString title READ title NOTIFY pageChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY pageChanged)
    Q_PROPERTY(QString viewFile READ viewFile NOTIFY pageChanged)
    Q_PROPERTY(bool isFramed READ isFramed NOTIFY pageChanged)

public:
    explicit DashboardPageFacts(QObject *parent = nullptr);

    int tab() const;
    void setTab(int tab);
    int section() const;
    void setSection(int section);
    QString rawValue() const;
    QString title() const;
    QString icon() const;
    QString viewFile() const;
    bool isFramed() const;
    // The tab whose view the settings page shows, or -1 when it has its own.
    Q_INVOKABLE int tabSharingSection(int section) const;

Q_SIGNALS:
    void pageChanged();

private:
    void show(const PageTable::Page &page, bool inSettings);

    const PageTable::Page *m_page = &PageTable::page(DashboardTab::Chat);
    bool m_inSettings = false;
};
