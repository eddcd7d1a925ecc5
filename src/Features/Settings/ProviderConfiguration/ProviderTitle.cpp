/*
 * Picks a display title from the host, the key or the fallback, in that order. The two word rules
 * differ: a host label has its remaining letters lower-cased, while a key's words keep theirs.
 */
#include "Features/Settings/ProviderConfiguration/ProviderTitle.h"

#include "Features/Settings/ProviderConfiguration/ProviderHost.h"

#include <QStringList>
#include <QUrl>

namespace {

// First letter of each word upper case, every other letter lower case; a word
// is a run of letters and digits.
QString capitalizedWords(const QString &text)
{
    QString result;
    bool atWordStart = true;
    for (const char32_t scalar : text.toUcs4()) {
        const bool inWord = QChar::isLetterOrNumber(scalar);
        const QString piece = QString::fromUcs4(&scalar, 1);
        // A digit also uses up the word start, so "my-host" becomes "My-Host" but "4abc" stays
        // "4abc".
        result += (inWord && atWordStart) ? piece.toUpper() : piece.toLower();
        atWordStart = !inWord;
    }
    return result;
}

QString titleFromHost(const QString &host)
{
    const QString shortHost = ProviderHost::withoutServicePrefixes(host);
    if (!ProviderHost::containsLetter(shortHost))
        return shortHost;
    const QString label = ProviderHost::firstLabel(shortHost);
    return label.isEmpty() ? shortHost : capitalizedWords(label);
}

QString titleFromKey(const QString &key)
{
    // Skipping empty parts matters for front() below, which needs a non-empty word.
    QStringList words = key.split(u'-', Qt::SkipEmptyParts);
    for (QString &word : words) {
        // A character outside the basic plane takes two code units, and both must go to toUpper()
        // together.
        const qsizetype firstLength = word.front().isHighSurrogate() && word.size() > 1 ? 2 : 1;
        word = word.left(firstLength).toUpper() + word.mid(firstLength);
    }
    return words.join(u' ');
}

} // namespace

QString providerTitle(const QString &baseUrl, const QString &key, const QString &fallback)
{
    const QUrl url(baseUrl.trimmed());
    if (url.isValid() && !url.host().isEmpty())
        return titleFromHost(url.host());
    if (!key.trimmed().isEmpty())
        return titleFromKey(key);
    return fallback;
}
