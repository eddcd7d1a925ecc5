#include "Features/Dashboard/DashboardPages.h"

DashboardPages::DashboardPages(Makers makers, QObject *parent)
    : QObject(parent)
    , m_makers(std::move(makers))
{
}
