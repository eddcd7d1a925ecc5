#pragma once

#include <QString>

// What the program ships, found relative to the program itself so the build
// tree and an installed prefix both work: in the build tree the resources and
// the lazily loaded libraries lie beside the program (bin/resources,
// bin/lib*.so); installed, under its prefix (share/zorvath, lib/zorvath).
// Helper programs are in libexec/zorvath in both.
namespace ProgramFolders {

// The folder of the bundled resources; the installed one when the build
// tree's is not beside the program.
QString resourcesDirectory();
// The path of a lazily loaded library, "lib<name>.so"; the installed one when
// none is beside the program.
QString moduleFilePath(const QString &fileName);
// The stand-in service manager's folder, to be put on PATH.
QString launchctlDirectory();
// The app's icon drawn at 128 pixels, named `iconName` (the desktop entry's
// name): the build tree's, else the installed one; empty when neither exists.
QString iconFilePath(const QString &iconName);

} // namespace ProgramFolders
