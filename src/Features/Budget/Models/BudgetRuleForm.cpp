/*
 * Converts between a budget rule and the texts of its form. editFields fills the fields, the parse
 * functions read them, and editedRule puts the results on a copy of the rule. For a new rule,
 * effectiveId makes the id that validationMessage then checks. Unreadable text turns into a
 * default, so emptying a limit field removes that limit.
 */
#include "Features/Budget/Models/BudgetRuleForm.h"

#include <QCoreApplication>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace BudgetRuleForm {

namespace {

bool isSpaceOrTab(QChar c)
{
    // The category includes the no-break and the ideographic space, but no line breaks.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// The text must not be empty; parseDecimal tests that first.
bool startsWithCSpace(const QString &text)
{
    const char16_t first = text.front().unicode();
    return first == u' ' || first == u'\t' || first == u'\n' || first == u'\v' || first == u'\f' || first == u'\r';
}

} // namespace

std::optional<qint64> parseWholeNumber(const QString &text)
{
    qsizetype start = 0;
    if (!text.isEmpty() && (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-')))
        start = 1;
    if (start == text.size())
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    // Digits alone can still overflow: "9223372036854775808" fails here.
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<double> parseDecimal(const QString &text)
{
    // strtod would skip leading white space by itself, so it is refused beforehand.
    if (text.isEmpty() || startsWithCSpace(text))
        return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    // The decimal separator is a point whatever locale the process runs in.
    locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    char *end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, cLocale);
    freelocale(cLocale);
    // strtod stops at the first character it cannot use, so "1,5" and "12 " are refused, while
    // "1e3" reads as 1000.
    if (end != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}

qint64 tokenLimit(const QString &text)
{
    return parseWholeNumber(text).value_or(0);
}

double warnRatio(const QString &percentText)
{
    const std::optional<double> percent = parseDecimal(percentText);
    return percent ? *percent / 100 : 0.8;
}

double costLimit(const QString &text)
{
    return parseDecimal(text).value_or(0);
}

QString effectiveId(BudgetScope scope, const QString &agentId)
{
    // Global rules share one id, so validationMessage refuses a second one.
    if (scope == BudgetScope::Global)
        return QStringLiteral("global");
    qsizetype start = 0;
    qsizetype end = agentId.size();
    while (start < end && isSpaceOrTab(agentId.at(start)))
        ++start;
    while (end > start && isSpaceOrTab(agentId.at(end - 1)))
        --end;
    return agentId.mid(start, end - start);
}

QString validationMessage(const QString &effectiveId, const QSet<QString> &existingIds)
{
    if (effectiveId.isEmpty())
        return QCoreApplication::translate("AddBudgetRuleSheet", "Please select an Agent.");
    if (existingIds.contains(effectiveId))
        return QCoreApplication::translate("AddBudgetRuleSheet", "A rule for \"%1\" already exists.").arg(effectiveId);
    return {};
}

EditFields editFields(const BudgetRule &rule)
{
    EditFields fields;
    fields.label = rule.label;
    // No limit shows as an empty field, which parses back to 0; a negative limit therefore comes
    // back as 0.
    fields.tokenLimit = rule.tokenLimit > 0 ? QString::number(rule.tokenLimit) : QString();
    fields.costLimit = rule.costLimit > 0 ? QString::asprintf("%.2f", rule.costLimit) : QString();
    // A hand-edited ratio may not fit a whole percentage; such a ratio shows empty (and saves as 0.8).
    const double percent = std::trunc(rule.warnRatio * 100);
    constexpr double bound = 9223372036854775808.0;
    if (std::isfinite(percent) && percent >= -bound && percent < bound)
        fields.warnPercent = QString::number(qint64(percent));
    return fields;
}

BudgetRule editedRule(const BudgetRule &rule, const EditFields &fields)
{
    // Starting from a copy keeps the id, scope and enabled state. An empty label keeps the old
    // one.
    BudgetRule edited = rule;
    if (!fields.label.isEmpty())
        edited.label = fields.label;
    edited.tokenLimit = tokenLimit(fields.tokenLimit);
    edited.costLimit = costLimit(fields.costLimit);
    edited.warnRatio = warnRatio(fields.warnPercent);
    return edited;
}

} // namespace BudgetRuleForm
