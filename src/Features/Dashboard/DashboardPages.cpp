#include "Features/Dashboard/DashboardPages.h"

DashboardPages::DashboardPages(const Builder &build, QObject *parent)
    : QObject(parent)
    , m_pages(build(this))
{
}
