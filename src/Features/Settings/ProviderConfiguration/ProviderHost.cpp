/*
 * Cuts a host down to the part that tells providers apart; callers strip the prefixes first, then
 * test for a letter, then take the label.
 */
#include "Features/Settings/ProviderConfiguration/ProviderHost.h"

#include <QStringList>

#include <algorithm>

QString ProviderHost::withoutServicePrefixes(QString host)
{
    host.remove(QStringLiteral("www."));
    host.remove(QStringLiteral("api."));
    return host;
}

bool ProviderHost::containsLetter(const QString &text)
{
    // Whole code points are tested, because half of a surrogate pair is not a letter.
    const QList<uint> scalars = text.toUcs4();
    return std::any_of(scalars.begin(), scalars.end(), [](uint scalar) { return QChar::isLetter(char32_t(scalar)); });
}

QString ProviderHost::firstLabel(const QString &host)
{
    const QStringList labels = host.split(u'.', Qt::SkipEmptyParts);
    return labels.isEmpty() ? QString() : labels.first();
}
