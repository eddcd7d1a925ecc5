#pragma once

#include <QHash>
#include <QString>
#include <optional>

// The string values of the top-level dictionary of the gateway's launch
// agent property list (an XML plist); the app reads nothing else of it.
class LaunchAgentPlist
{
public:
    static LaunchAgentPlist read(const QString &path);
    static LaunchAgentPlist parse(const QByteArray &xml);

    std::optional<QString> string(const QString &key) const;

private:
    QHash<QString, QString> m_strings;
};
