#pragma once

#include <QtGlobal>

#include <array>

// The value of a hex digit in either case, by table: ids and escapes are read
// by the ten thousand.
namespace HexDigit {

inline constexpr std::array<qint8, 256> values = [] {
    std::array<qint8, 256> table{};
    table.fill(-1);
    for (int digit = 0; digit < 10; ++digit)
        table['0' + digit] = qint8(digit);
    for (int letter = 0; letter < 6; ++letter) {
        table['a' + letter] = qint8(10 + letter);
        table['A' + letter] = qint8(10 + letter);
    }
    return table;
}();

// -1 for anything that is no hex digit. Pass bytes as unsigned.
inline int value(char32_t unit)
{
    return unit < values.size() ? values[unit] : -1;
}

} // namespace HexDigit
