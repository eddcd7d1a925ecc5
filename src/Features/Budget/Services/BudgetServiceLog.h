#pragma once

#include "Platform/PhaseLog.h"

#include <QLoggingCategory>

// The budget service's log, shared by the files its class is split over.
inline const QLoggingCategory &budgetServiceLog()
{
    return PhaseLog::categoryFor("BudgetService");
}
