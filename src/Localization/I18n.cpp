/*
 * Resolves text keys in the effective language and fills printf-style placeholders. t() goes
 * through value() to the shared I18nResourceCache, and a miss yields the fallback or, without one,
 * the key itself. format() and formatCount() pass the text they get to formatPrintf(), which reads
 * each placeholder with parseSpecifier() and writes it with render(). localeCandidates() sets the
 * order in which the cache tries languages, and slug() makes key parts out of names.
 */
#include "Localization/I18n.h"

#include "Localization/I18nResourceCache.h"
#include "Localization/LanguageManager.h"

#include <QChar>

QString I18n::t(const QString &key, const std::optional<QString> &fallback)
{
    if (const auto text = value(key, currentLocaleIdentifier()))
        return *text;
    return fallback.value_or(key);
}

QString I18n::format(const QString &key, const std::optional<QString> &fallback, const QVariantList &arguments)
{
    const QString text = t(key, fallback);
    // Without arguments the text is returned unformatted, so "%%" stays two signs.
    return arguments.isEmpty() ? text : formatPrintf(text, arguments);
}

namespace {

// Languages that say every count alike.
bool hasSingularForm(const QString &language)
{
    static const QStringList uncounted = {QStringLiteral("zh"), QStringLiteral("ja"), QStringLiteral("ko"),
                                          QStringLiteral("vi"), QStringLiteral("th"), QStringLiteral("id"),
                                          QStringLiteral("ms")};
    // Only the part before the first hyphen counts, so "zh-Hans" is matched as "zh".
    return !uncounted.contains(language.section(QLatin1Char('-'), 0, 0));
}

} // namespace

QString I18n::formatCount(const QString &key, const std::optional<QString> &fallback, qint64 count,
                          const QVariantList &arguments)
{
    const QString language = currentLocaleIdentifier();
    std::optional<QString> text;
    if (count == 1 && hasSingularForm(language))
        text = value(key + QStringLiteral(".one"), language);
    // The count is put in front, so a positional template reaches the caller's own arguments from
    // %2$ on.
    return formatPrintf(text.value_or(t(key, fallback)), QVariantList{count} + arguments);
}

QLocale I18n::currentLocale()
{
    return QLocale(currentLocaleIdentifier());
}

std::optional<QString> I18n::value(const QString &key, const QString &locale)
{
    return I18nResourceCache::shared().value(key, locale, namespaces());
}

QString I18n::currentLocaleIdentifier()
{
    // Language ids are used as they are: a round trip through QLocale would
    // turn "zh-Hans" into "zh_CN".
    return LanguageManager::shared()->effectiveLanguage();
}

const QStringList &I18n::namespaces()
{
    // The order matters: within one language the first table holding a non-blank text for the key
    // wins.
    static const QStringList list = {QStringLiteral("common"), QStringLiteral("settings"),
                                     QStringLiteral("agents"), QStringLiteral("skills"),
                                     QStringLiteral("plugins")};
    return list;
}

// Lists the languages to try, most specific first and English last. "zh_TW" gives zh-TW, zh-Hant,
// zh, en; "pt-PT" gives pt-PT, pt-BR, pt, en.
QStringList I18n::localeCandidates(const QString &identifier)
{
    const QString normalized = QString(identifier).replace(QLatin1Char('_'), QLatin1Char('-'));
    const QStringList pieces = normalized.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return {QStringLiteral("en")};

    QStringList candidates{normalized};
    const QString base = pieces.first();
    if (pieces.size() >= 2)
        candidates.append(base + QLatin1Char('-') + pieces.at(1));
    if (base == QLatin1String("zh")) {
        QStringList rest;
        for (qsizetype i = 1; i < pieces.size(); ++i)
            rest.append(pieces.at(i).toLower());
        // Either the script or one of these regions selects Traditional; every other Chinese id,
        // plain "zh" included, gets Simplified.
        const bool traditional = rest.contains(QLatin1String("hant")) || rest.contains(QLatin1String("tw"))
            || rest.contains(QLatin1String("hk")) || rest.contains(QLatin1String("mo"));
        candidates.append(traditional ? QStringLiteral("zh-Hant") : QStringLiteral("zh-Hans"));
    }
    if (base == QLatin1String("pt"))
        candidates.append(QStringLiteral("pt-BR"));
    candidates.append(base);
    candidates.append(QStringLiteral("en"));
    // Keeps the first of equal entries, so the priority order survives.
    candidates.removeDuplicates();
    return candidates;
}

// Lowercases the text and turns each run of other characters into one dot: "Code  Review!" becomes
// "code.review". The dot is written only when another kept character follows, so none ends the
// result.
QString I18n::slug(const QString &text)
{
    QString result;
    bool pendingSeparator = false;
    // Whole code points are tested, because half of a surrogate pair would not count as a letter.
    for (const char32_t scalar : text.toLower().toUcs4()) {
        const bool keep = QChar::isLetterOrNumber(scalar) || QChar::isMark(scalar);
        if (!keep) {
            pendingSeparator = !result.isEmpty();
            continue;
        }
        if (pendingSeparator)
            result.append(QLatin1Char('.'));
        pendingSeparator = false;
        result.append(QString::fromUcs4(&scalar, 1));
    }
    while (result.startsWith(QLatin1Char('.')))
        result.remove(0, 1);
    while (result.endsWith(QLatin1Char('.')))
        result.chop(1);
    // Text without a letter, digit or mark still needs a usable key part; all such texts share
    // this one.
    return result.isEmpty() ? QStringLiteral("item") : result;
}

namespace {

// One parsed placeholder. A position of 0 means "take the next argument", and -1 means that no
// width or precision was given.
struct Specifier
{
    int position = 0; // 1-based when given as "%N$"
    QString flags;
    int width = -1;
    int precision = -1;
    QChar conversion;
    qsizetype end = 0; // index just past the specifier
};

// Reads the placeholder whose percent sign is at `start`, in the order position, flags, width,
// precision, length, conversion.
std::optional<Specifier> parseSpecifier(const QString &format, qsizetype start)
{
    Specifier spec;
    qsizetype i = start + 1;
    const auto digitsAt = [&](qsizetype from) {
        qsizetype to = from;
        while (to < format.size() && format.at(to).isDigit())
            ++to;
        return to;
    };
    qsizetype digitsEnd = digitsAt(i);
    // Leading digits are a position only if "$" follows. Otherwise `i` stays put and they are read
    // again: "%05d" yields flag 0 and width 5.
    if (digitsEnd > i && digitsEnd < format.size() && format.at(digitsEnd) == QLatin1Char('$')) {
        spec.position = format.mid(i, digitsEnd - i).toInt();
        i = digitsEnd + 1;
    }
    while (i < format.size() && QStringLiteral("-+ #0").contains(format.at(i)))
        spec.flags.append(format.at(i++));
    digitsEnd = digitsAt(i);
    if (digitsEnd > i) {
        spec.width = format.mid(i, digitsEnd - i).toInt();
        i = digitsEnd;
    }
    if (i < format.size() && format.at(i) == QLatin1Char('.')) {
        digitsEnd = digitsAt(i + 1);
        // A dot without digits gives precision 0, as in printf, because toInt() of an empty string
        // is 0.
        spec.precision = format.mid(i + 1, digitsEnd - i - 1).toInt();
        i = digitsEnd;
    }
    // Length modifiers are skipped, since a QVariant carries its own type and "%d" and "%lld" come
    // out alike.
    while (i < format.size() && QStringLiteral("hlqLzjt").contains(format.at(i)))
        ++i;
    // The text ended before a conversion letter, so the caller prints the percent sign literally.
    if (i >= format.size())
        return std::nullopt;
    spec.conversion = format.at(i);
    spec.end = i + 1;
    return spec;
}

QString render(const Specifier &spec, const QVariant &argument)
{
    QString text;
    switch (spec.conversion.toLatin1()) {
    case '@':
    case 's':
        text = argument.toString();
        // For strings the precision is a maximum length: "%.3s" keeps three UTF-16 units.
        if (spec.precision >= 0)
            text.truncate(spec.precision);
        break;
    case 'd':
    case 'i':
        text = QString::number(argument.toLongLong());
        break;
    case 'u':
        text = QString::number(argument.toULongLong());
        break;
    case 'x':
        text = QString::number(argument.toULongLong(), 16);
        break;
    case 'X':
        text = QString::number(argument.toULongLong(), 16).toUpper();
        break;
    case 'f':
    case 'F':
        text = QString::number(argument.toDouble(), 'f', spec.precision >= 0 ? spec.precision : 6);
        break;
    case 'e':
        text = QString::number(argument.toDouble(), 'e', spec.precision >= 0 ? spec.precision : 6);
        break;
    case 'g':
        text = QString::number(argument.toDouble(), 'g', spec.precision >= 0 ? spec.precision : 6);
        break;
    case 'c':
        // A string gives its first character; other values are taken as a character code.
        text = argument.typeId() == QMetaType::QString ? argument.toString().left(1)
                                                       : QString(QChar(argument.toInt()));
        break;
    default:
        return QString();
    }
    // Width is a minimum and never cuts. Left alignment overrides zero padding, since zeros after
    // a number would change its value.
    if (spec.width > text.size()) {
        const bool left = spec.flags.contains(QLatin1Char('-'));
        const QChar pad = spec.flags.contains(QLatin1Char('0')) && !left ? QLatin1Char('0') : QLatin1Char(' ');
        text = left ? text.leftJustified(spec.width, pad) : text.rightJustified(spec.width, pad);
    }
    return text;
}

} // namespace

QString I18n::formatPrintf(const QString &format, const QVariantList &arguments)
{
    // Must list the same letters as the cases in render(): a letter only listed here would swallow
    // its argument and print nothing.
    static const QString conversions = QStringLiteral("@sdiuxXfFegc");
    QString result;
    qsizetype next = 0;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            result.append(c);
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format.at(i + 1) == QLatin1Char('%')) {
            result.append(QLatin1Char('%'));
            i += 2;
            continue;
        }
        const auto spec = parseSpecifier(format, i);
        // Only the percent sign is copied and scanning resumes right after it, so "50% of" comes
        // out unchanged.
        if (!spec || !conversions.contains(spec->conversion)) {
            result.append(c);
            ++i;
            continue;
        }
        // Positional placeholders do not advance `next`: "%2$@ %@" with a and b gives "b a".
        const qsizetype index = spec->position > 0 ? spec->position - 1 : next++;
        // A placeholder without a matching argument prints nothing. Inserted arguments are not
        // scanned again, so a percent sign inside one stays as it is.
        if (index < arguments.size())
            result.append(render(*spec, arguments.at(index)));
        i = spec->end;
    }
    return result;
}
