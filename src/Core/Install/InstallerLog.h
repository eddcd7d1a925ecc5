#pragma once

#include <QString>

// One line of an installer's visible log: "[<time>] <message>\n".
QString installerLogLine(const QString &message);
