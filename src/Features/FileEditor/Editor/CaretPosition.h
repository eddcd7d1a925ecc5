#pragma once

#include <QStringView>

// The caret's line and column, both from 1, as the status line shows them.
// Lines are counted by line feeds only; a column restarts after any line end
// (LF, CR, CRLF, NEL, U+2028, U+2029) and counts UTF-16 units, so a character
// outside the Basic Multilingual Plane counts two.
struct CaretPosition
{
    qsizetype line = 1;
    qsizetype column = 1;

    // `location` in UTF-16 units; beyond the end counts as the end.
    static CaretPosition at(QStringView text, qsizetype location);

    friend bool operator==(const CaretPosition &, const CaretPosition &) = default;
};
