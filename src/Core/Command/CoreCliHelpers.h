#pragma once

#include <QString>
#include <optional>

// Small rules about the installed core CLI that the runner needs before the
// provisioning and upgrade layers are in reach.
namespace CoreCliHelpers {

// ~/.npm-global/bin/orvane, where the global npm install links the CLI.
QString globalCliLinkPath(const QString &homeDir);

// ~/.npm-global/lib/node_modules/orvane/orvane.mjs when that file exists,
// else the global CLI link when it is an executable file, else none.
std::optional<QString> preferredOrvaneInvocationPath(const QString &homeDir);

// ~/.npm-global/bin/skills, the skill installer the core's package links
// beside its CLI, when it is an executable file.
std::optional<QString> coreSkillsProgramPath(const QString &homeDir);

// The first "v?(\d+(?:\.\d+){1,3})" of the trimmed text without its v, or the
// trimmed text when it holds no version.
QString extractVersionString(const QString &text);

bool isExecutableFile(const QString &path);

// The last non-blank line of a tool's output, trimmed; empty when there is none.
QString lastOutputLine(const QString &text);

} // namespace CoreCliHelpers
