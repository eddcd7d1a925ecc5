/*
 * Puts the component's bracketed tag before each text and logs it in that component's category;
 * noquote() keeps Qt from adding quotation marks.
 */
#include "ConsoleLog.h"

#include "Platform/PhaseLog.h"

#include <QLoggingCategory>

ConsoleLog::ConsoleLog(const char *component)
    : m_category(&PhaseLog::categoryFor(component))
    , m_tag(QLatin1Char('[') + QLatin1String(component) + QStringLiteral("] "))
{
}

void ConsoleLog::info(const QString &text) const
{
    qCInfo(category()).noquote() << m_tag + text;
}

void ConsoleLog::warning(const QString &text) const
{
    qCWarning(category()).noquote() << m_tag + text;
}
