/*
 * Stores the page makers and checks tab numbers from QML before the cast, because the table lookup
 * behind it indexes unchecked.
 */
#include "Features/Dashboard/DashboardPages.h"
#include "Features/Dashboard/DashboardPageViews.h"

DashboardPages::DashboardPages(Makers makers, QObject *parent)
    : QObject(parent)
    , m_makers(std::move(makers))
{
}

QObject *DashboardPages::pageModel(int tab) const
{
    if (tab < 0 || tab > int(DashboardTab::Logs))
        return nullptr;
    return DashboardPageViews::pageModel(DashboardTab(tab), *this);
}
