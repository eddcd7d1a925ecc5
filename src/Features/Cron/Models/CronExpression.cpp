/*
 * Checks a five-field cron expression and words the reason for a refusal. check splits the text at
 * blanks, and each field is split at commas into items tested against its row in fieldRanges. The
 * first bad field ends the check, and its index later leads localizedDescription back to the same
 * row.
 */
#include "Features/Cron/Models/CronExpression.h"

#include "Localization/I18n.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>

namespace {

struct FieldRange
{
    int low;
    int high;
    const char *nameKey;
};

constexpr std::array<FieldRange, 5> fieldRanges{{
    {0, 59, "dashboard.cron.field.minute"},
    {0, 23, "dashboard.cron.field.hour"},
    {1, 31, "dashboard.cron.field.day"},
    {1, 12, "dashboard.cron.field.month"},
    {0, 7, "dashboard.cron.field.weekday"},
}};

bool itemIsValid(const QString &item, const FieldRange &range)
{
    // Group 1 is "*" or the numbers, 2 the first number, 3 the end of a range and 4 the step.
    // Names such as "MON" do not match.
    static const QRegularExpression pattern(QStringLiteral("^(\\*|([0-9]+)(?:-([0-9]+))?)(?:/([0-9]+))?$"));
    const QRegularExpressionMatch match = pattern.match(item);
    if (!match.hasMatch())
        return false;
    const bool any = match.captured(1) == QStringLiteral("*");
    bool ok = true;
    const int from = any ? range.low : match.captured(2).toInt(&ok);
    if (!ok)
        return false;
    int to = from;
    if (any)
        to = range.high;
    else if (match.hasCaptured(3))
        to = match.captured(3).toInt(&ok);
    else if (match.hasCaptured(4))
        to = range.high;
    const int step = match.hasCaptured(4) ? match.captured(4).toInt(&ok) : 1;
    // A range may not run backwards, so "22-2" is refused for the hour, as is a step of 0.
    return ok && from >= range.low && to <= range.high && from <= to && step >= 1;
}

bool fieldIsValid(const QString &field, const FieldRange &range)
{
    // The split keeps empty parts, so "1,,2" and "1," fail on an empty item.
    const QStringList items = field.split(QLatin1Char(','));
    return std::ranges::all_of(items, [&range](const QString &item) { return itemIsValid(item, range); });
}

} // namespace

QString CronExpressionError::localizedDescription() const
{
    if (kind == Kind::fieldCount)
        return I18n::format(QStringLiteral("dashboard.cron.expressionError.fieldCount"), std::nullopt,
                            {QString::number(fieldCount)});
    // The index must be 0 to 4, as at() throws beyond the table.
    const FieldRange &range = fieldRanges.at(static_cast<size_t>(fieldIndex));
    return I18n::format(QStringLiteral("dashboard.cron.expressionError.field"), std::nullopt,
                        {I18n::t(QString::fromLatin1(range.nameKey)), fieldText, QString::number(range.low),
                         QString::number(range.high)});
}

std::expected<void, CronExpressionError> CronExpression::check(const QString &expression)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QString trimmed = expression.trimmed();
    // Splitting an empty text would yield one empty field; this way it is reported as 0 fields.
    const QStringList fields = trimmed.isEmpty() ? QStringList() : trimmed.split(blanks);
    if (fields.size() != static_cast<qsizetype>(fieldRanges.size()))
        return std::unexpected(CronExpressionError{CronExpressionError::Kind::fieldCount,
                                                   static_cast<int>(fields.size()), 0, {}});
    for (int index = 0; index < static_cast<int>(fields.size()); ++index) {
        if (!fieldIsValid(fields.at(index), fieldRanges.at(static_cast<size_t>(index))))
            return std::unexpected(
                CronExpressionError{CronExpressionError::Kind::field, 5, index, fields.at(index)});
    }
    return {};
}
