#pragma once

#include "Platform/ConsoleLog.h"
#include "Platform/PhaseLog.h"

#include <QLoggingCategory>

// The budget service's log, shared by the files its class is split over.
inline const QLoggingCategory &budgetServiceLog()
{
    return PhaseLog::categoryFor("BudgetService");
}

// Its "[BudgetService] " lines.
inline const ConsoleLog &budgetServiceConsole()
{
    static const ConsoleLog log("BudgetService");
    return log;
}
