/*
 * Reduces typed text to the characters an agent id may hold. Validity is judged on the sanitized
 * result, not on the raw input, so " Bot-1 " passes as "bot-1"; callers should store the sanitized
 * form.
 */
#include "AgentIdText.h"

#include <QList>

namespace {
bool isBlank(char32_t scalar)
{
    return scalar == U' ' || scalar == U'\t';
}

bool isKept(char32_t scalar)
{
    const QChar::Category category = QChar::category(scalar);
    return category == QChar::Letter_Lowercase || category == QChar::Number_DecimalDigit || scalar == U'-';
}
}

QString AgentIdText::normalizedWhileTyping(const QString &text)
{
    QString kept;
    // Works on whole code points, so a letter outside the basic plane is not judged as two
    // surrogate halves.
    for (const char32_t scalar : text.toLower().toUcs4()) {
        if (isKept(scalar))
            kept.append(QString::fromUcs4(&scalar, 1));
    }
    return kept;
}

QString AgentIdText::sanitizedId(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start).unicode()))
        ++start;
    while (end > start && isBlank(text.at(end - 1).unicode()))
        --end;
    return normalizedWhileTyping(text.sliced(start, end - start));
}

bool AgentIdText::isIdValid(const QString &text)
{
    const QString id = sanitizedId(text);
    return !id.isEmpty() && !id.startsWith(QLatin1Char('-')) && !id.endsWith(QLatin1Char('-'));
}
