#pragma once

#include <QString>
#include <QStringList>

// Registry keys of custom providers, derived from their base URLs.
namespace CustomProviderKeys {

inline const QString fallbackKey = QStringLiteral("custom");

// The host's first meaningful label ("api." and "www." dropped anywhere in
// it), the whole host when it has no letter (an IPv4 address), else "custom".
QString seed(const QString &baseUrl);

// The seed in lower case with every run of other characters than a-z and 0-9
// made one "-"; "custom" for an empty result or the reserved hosted key; made
// unique among `takenKeys` by "-2", "-3", ….
QString make(const QString &baseUrl, const QStringList &takenKeys);

} // namespace CustomProviderKeys
