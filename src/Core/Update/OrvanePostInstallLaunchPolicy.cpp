/*
 * Finds a process id in launchctl text by trying each line against the known layouts and returning
 * the first positive number. Output that is absent or reports a missing service gives no pid.
 */
#include "OrvanePostInstallLaunchPolicy.h"
#include "Platform/TextBoundaries.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

// Takes the first run of digits, so `"PID" = 4321;` gives 4321. Zero and numbers too large for
// qint64 give nothing.
std::optional<qint64> firstPositiveInt(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QRegularExpressionMatch match = digits.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = match.captured(0).toLongLong(&ok);
    if (!ok || value <= 0)
        return std::nullopt;
    return value;
}

std::optional<qint64> pidOfTabularLine(const QString &line)
{
    static const QRegularExpression fieldSeparator(QStringLiteral("[ \\t]+"));
    const QStringList fields = line.split(fieldSeparator, Qt::SkipEmptyParts);
    if (fields.size() < 3)
        return std::nullopt;
    // The full table lists other jobs too, so a row counts only if a field contains the gateway
    // label.
    const bool namesGateway = std::any_of(fields.cbegin(), fields.cend(), [](const QString &field) {
        return field.contains(OrvanePostInstallLaunchPolicy::gatewayLabel);
    });
    if (!namesGateway)
        return std::nullopt;
    bool ok = false;
    // The pid is the first column: `412 0 ai.orvane.gateway` gives 412, while a job that is not
    // running shows `-` there and fails to parse.
    const qint64 value = fields.constFirst().toLongLong(&ok);
    if (!ok || value <= 0)
        return std::nullopt;
    return value;
}

std::optional<qint64> pidOfLine(const QString &line)
{
    if (line.contains(QStringLiteral("\"PID\"")))
        return firstPositiveInt(line);
    // Case and spaces are dropped only for the test, so `PID = 77` and `pid=77` both match.
    QString compact = line.toLower();
    compact.remove(QLatin1Char(' '));
    if (compact.startsWith(QStringLiteral("pid=")))
        return firstPositiveInt(line);
    return pidOfTabularLine(line);
}

} // namespace

namespace OrvanePostInstallLaunchPolicy {

std::optional<qint64> launchdPid(const std::optional<QString> &listOutput)
{
    if (!listOutput)
        return std::nullopt;
    const QString lower = listOutput->toLower();
    if (lower.contains(QStringLiteral("could not find service")) || lower.contains(QStringLiteral("no such")))
        return std::nullopt;
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    // Lines are trimmed first because the pid test looks at the start of the line and print output
    // is indented.
    for (const QString &rawLine : listOutput->split(lineBreak)) {
        if (const std::optional<qint64> pid = pidOfLine(trimmedOfSpacesAndTabs(rawLine)))
            return pid;
    }
    return std::nullopt;
}

} // namespace OrvanePostInstallLaunchPolicy
