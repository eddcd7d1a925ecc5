#pragma once

#include <QString>

// Reading the output of the core's Weixin login.
namespace WeixinLoginOutput {

// The text without control sequences (colours), operating-system commands
// ended by BEL (titles, links) and character-set selections.
QString withoutTerminalSequences(const QString &text);
// Whether the output says the account is linked, in any letter case.
bool reportsSuccess(const QString &strippedText);
qsizetype lineCount(const QString &strippedText);

} // namespace WeixinLoginOutput
