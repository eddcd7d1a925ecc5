#pragma once

#include "Features/FileEditor/Syntax/SyntaxRole.h"

#include <QRegularExpression>

// One pattern of a language's list and the colour its matches take.
struct SyntaxRule
{
    // The option bits of the rule lists: 1 case-insensitive, 8 dot matches
    // line ends, 16 anchors match at every line.
    enum Option { CaseInsensitive = 1, DotMatchesLineEnds = 8, AnchorsMatchLines = 16 };

    QRegularExpression expression;
    SyntaxRole role = SyntaxRole::None;

    // \w, \d, \s and \b always follow Unicode, as ICU's do.
    static SyntaxRule make(const QString &pattern, SyntaxRole role, int options = 0);
};
