/*
 * Turns a base URL into a short lower-case key that no entry of a given list already uses. A seed
 * is cut from the URL's host, reduced to letters, digits and dashes, swapped for the fallback when
 * it is empty or reserved, and numbered last, so the fallback itself can be numbered too.
 */
#include "Features/Settings/ProviderConfiguration/CustomProviderKeys.h"

#include "Features/Settings/ProviderConfiguration/ProviderHost.h"
#include "Shared/Models/AppSettingsManager.h"

#include <QUrl>

namespace {

bool isKeptInKey(char32_t scalar)
{
    return (scalar >= U'a' && scalar <= U'z') || (scalar >= U'0' && scalar <= U'9');
}

QString keyCharacters(const QString &seed)
{
    QString result;
    // Lower-casing comes first, since capitals would otherwise be turned into dashes.
    for (const char32_t scalar : seed.toLower().toUcs4()) {
        if (isKeptInKey(scalar))
            result.append(QChar(scalar));
        else if (!result.endsWith(u'-'))
            result.append(u'-');
    }
    while (result.startsWith(u'-'))
        result.remove(0, 1);
    while (result.endsWith(u'-'))
        result.chop(1);
    return result;
}

} // namespace

QString CustomProviderKeys::seed(const QString &baseUrl)
{
    const QUrl url(baseUrl);
    if (!url.isValid() || url.host().isEmpty())
        return fallbackKey;
    const QString host = ProviderHost::withoutServicePrefixes(url.host());
    // A host made up of dropped prefixes alone is empty here and is returned as such; make then
    // replaces it.
    if (!ProviderHost::containsLetter(host))
        return host;
    const QString label = ProviderHost::firstLabel(host);
    return label.isEmpty() ? fallbackKey : label;
}

QString CustomProviderKeys::make(const QString &baseUrl, const QStringList &takenKeys)
{
    QString candidate = keyCharacters(seed(baseUrl));
    if (candidate.isEmpty() || candidate == AppSettingsManager::hostedProviderKey)
        candidate = fallbackKey;
    if (!takenKeys.contains(candidate))
        return candidate;
    // The taken list is finite, so a free number is reached.
    for (int suffix = 2;; ++suffix) {
        const QString numbered = candidate + u'-' + QString::number(suffix);
        if (!takenKeys.contains(numbered))
            return numbered;
    }
}
