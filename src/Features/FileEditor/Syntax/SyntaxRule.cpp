/*
 * Turns a pattern and its option bits into a ready SyntaxRule.
 */
#include "Features/FileEditor/Syntax/SyntaxRule.h"

SyntaxRule SyntaxRule::make(const QString &pattern, SyntaxRole role, int options)
{
    QRegularExpression::PatternOptions flags = QRegularExpression::UseUnicodePropertiesOption;
    // The bits are translated one by one because their values differ from Qt's; 24 sets both 8 and
    // 16.
    if (options & CaseInsensitive)
        flags |= QRegularExpression::CaseInsensitiveOption;
    if (options & DotMatchesLineEnds)
        flags |= QRegularExpression::DotMatchesEverythingOption;
    if (options & AnchorsMatchLines)
        flags |= QRegularExpression::MultilineOption;
    QRegularExpression expression(pattern, flags);
    expression.optimize();
    return {expression, role};
}
