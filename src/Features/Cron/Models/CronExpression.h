#pragma once

#include <QString>

#include <expected>

// Why a cron expression would be refused by the core: the wrong number of
// fields, or one field (0 = minute … 4 = day of week) outside its values.
struct CronExpressionError
{
    enum class Kind { fieldCount, field };

    Kind kind = Kind::fieldCount;
    int fieldCount = 0;
    int fieldIndex = 0;
    QString fieldText;

    QString localizedDescription() const;
};

// The five-field expressions the core's scheduler accepts: each field "*",
// a number, a range "a-b", any of those with a step "/n", or a list of them
// joined by commas, within minute 0-59, hour 0-23, day 1-31, month 1-12 and
// day of week 0-7.
class CronExpression
{
public:
    static std::expected<void, CronExpressionError> check(const QString &expression);
};
