#pragma once

#include "App/Diagnostics/DiagnosticCheck.h"

#include <QList>
#include <QString>

// The checks of one diagnostic category.
struct DiagnosticResult
{
    QString category;
    QList<DiagnosticCheck> checks;
};
