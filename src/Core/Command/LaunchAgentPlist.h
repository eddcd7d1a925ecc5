#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// The string values and string arrays of the top-level dictionary of the
// gateway's launch agent property list (an XML plist); the app reads nothing
// else of it.
class LaunchAgentPlist
{
public:
    static LaunchAgentPlist read(const QString &path);
    static LaunchAgentPlist parse(const QByteArray &xml);

    std::optional<QString> string(const QString &key) const;
    // None when the key is missing or its array holds anything but strings.
    std::optional<QStringList> stringArray(const QString &key) const;

private:
    QHash<QString, QString> m_strings;
    QHash<QString, QStringList> m_stringArrays;
};
