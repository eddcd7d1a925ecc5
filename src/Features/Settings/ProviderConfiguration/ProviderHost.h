#pragma once

#include <QString>

// What the provider key and title share about a base URL's host.
namespace ProviderHost {

// Every "www.", then every "api.", removed wherever it stands (case-sensitive).
QString withoutServicePrefixes(QString host);
bool containsLetter(const QString &text);
// The first non-empty "."-separated label; empty when there is none.
QString firstLabel(const QString &host);

} // namespace ProviderHost
