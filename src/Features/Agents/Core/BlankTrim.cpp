/*
 * Moves two indexes inward over blanks until they stop or meet, so an all-blank text gives an
 * empty string.
 */
#include "BlankTrim.h"

QString trimmedOfBlanks(QStringView text)
{
    const auto isBlank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.sliced(start, end - start).toString();
}
