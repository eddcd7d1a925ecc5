/*
 * Converts between the hours a user types and the time-out stored in seconds. seconds filters the
 * text, parses it with strtod and range-checks the result; prefill goes the other way and gives
 * nothing for a preset.
 */
#include "Features/Collab/Panel/CustomTimeout.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr std::array presets{600, 1200, 1800, 2700, 3600};

// Needs a non-empty text, which seconds checks first. strtod would skip leading blanks by itself.
bool startsWithBlank(const QString &text)
{
    const QChar first = text.front();
    return first == u' ' || first == u'\t' || first == u'\n' || first == u'\r';
}

// strtod reads the C locale's full stop only while LC_NUMERIC is "C"; the
// app never changes it, but a test runner or a plugin might.
std::optional<double> wholeNumber(const QByteArray &bytes)
{
    locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t previous = uselocale(cLocale);
    char *end = nullptr;
    const double value = std::strtod(bytes.constData(), &end);
    uselocale(previous);
    freelocale(cLocale);
    if (end == bytes.constData() || *end != '\0')
        return std::nullopt;
    return value;
}

} // namespace

std::optional<int> CustomTimeout::seconds(const QString &hours)
{
    if (hours.isEmpty() || startsWithBlank(hours))
        return std::nullopt;
    const QByteArray bytes = hours.toUtf8();
    // An embedded null would end strtod's reading early and pass for the end of the text.
    if (bytes.contains('\0'))
        return std::nullopt;
    const std::optional<double> value = wholeNumber(bytes);
    // Written as a negated >= so that "nan", which strtod accepts, is refused too.
    if (!value || !(*value >= minimumHours))
        return std::nullopt;
    // "1.5" gives 5400; "inf" gets this far and fails the finite test.
    const double total = std::trunc(*value * 3600);
    if (!std::isfinite(total) || total > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(total);
}

std::optional<QString> CustomTimeout::prefill(int agentTimeout)
{
    if (isPreset(agentTimeout))
        return std::nullopt;
    const double hours = agentTimeout / 3600.0;
    // 7200 becomes "2", 5400 becomes "1.5".
    if (hours == std::round(hours))
        return QString::number(qint64(hours));
    return QString::asprintf("%.1f", hours);
}

bool CustomTimeout::isPreset(int agentTimeout)
{
    return std::find(presets.begin(), presets.end(), agentTimeout) != presets.end();
}
