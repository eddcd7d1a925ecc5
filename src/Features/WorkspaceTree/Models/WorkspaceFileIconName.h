#pragma once

#include <QString>

// The symbol a file row shows, chosen by the name's extension.
QString workspaceFileIconName(const QString &fileName);
