#pragma once

#include <QString>

#include <optional>

// A whole decimal number written as an optional "+" or "-" and one or more
// ASCII digits, with no blanks anywhere, that fits a signed 64-bit integer.
std::optional<qint64> signedIntegerFromText(const QString &text);
