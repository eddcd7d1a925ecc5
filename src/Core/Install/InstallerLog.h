#pragma once

#include <QString>
#include <QVariantList>

// One line of an installer's visible log: "[<time>] <message>\n".
QString installerLogLine(const QString &message);

// An installer's status text from the string tables, with its arguments filled in.
QString installerStatusText(const char *key, const QVariantList &arguments = {});
