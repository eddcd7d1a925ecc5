#pragma once

#include <QString>

// Text rules the composer shares: its trimming keeps line breaks, so a
// message that is only a line break still counts as text.
namespace ComposerText {

// Trims space separators of every width and tabs at both ends.
QString trimSpacesAndTabs(const QString &text);
// The last "/"-separated piece of a model id; the whole text without "/".
QString shortModelName(const QString &modelId);

} // namespace ComposerText
