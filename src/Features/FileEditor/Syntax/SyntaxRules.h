#pragma once

#include "Features/FileEditor/Syntax/SyntaxRule.h"

#include <QList>
#include <QString>

// The ordered rule lists of the code editor, one per language family, chosen
// by the lower-cased file extension. Later rules paint over earlier ones.
namespace SyntaxRules {

enum class Family {
    Python, Swift, JavaScript, TypeScript, Json, Go, Ruby, Rust, Shell, C, Java, Html, Css, Sql, Yaml, Config,
    Markdown, Lua, Dockerfile, Makefile, Fallback
};

Family family(const QString &extension);
// Compiled once per family and thread.
const QList<SyntaxRule> &rules(Family family);
const QList<SyntaxRule> &rules(const QString &extension);

} // namespace SyntaxRules
