#pragma once

#include <QString>

// The user's login shell for command lines: /bin/zsh where present, else
// /bin/bash. Login shells on Debian reset PATH from /etc/profile, so a line
// that needs our PATH exports it itself (withPath).
namespace LoginShell {
QString path();
QString withPath(const QString &line, const QString &pathValue);
}
