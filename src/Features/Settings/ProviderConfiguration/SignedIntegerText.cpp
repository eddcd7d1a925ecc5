/*
 * Reads an optional sign and then digits one by one, giving up at the first other character or as
 * soon as the value would leave the 64-bit range.
 */
#include "Features/Settings/ProviderConfiguration/SignedIntegerText.h"

#include <limits>

std::optional<qint64> signedIntegerFromText(const QString &text)
{
    qsizetype position = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        position = 1;
    }
    // Covers both empty text and a lone sign.
    if (position == text.size())
        return std::nullopt;
    // Accumulate towards the negative side, which holds one more value.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (; position < text.size(); ++position) {
        const QChar character = text.at(position);
        if (character < u'0' || character > u'9')
            return std::nullopt;
        const int digit = character.unicode() - u'0';
        // The division rounds towards zero, so the test is exact: after 922337203685477580 a digit
        // 8 still fits, a 9 does not.
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The lowest value has no positive counterpart, so 9223372036854775808 is refused without
        // a minus sign.
        if (value == lowest)
            return std::nullopt;
        value = -value;
    }
    return value;
}
