#pragma once

#include <QString>

// A share as a whole percentage in the chosen language: 0.5 is "50%".
class PercentFormat
{
public:
    // Truncated toward zero; not-a-number reads as 0.
    static QString whole(double fraction);
    // A percentage already counted: 105 is "105%".
    static QString number(qint64 percent);
};
