/*
 * Turns a catalogue entry's colour text into a QColor. The text loses its outer "#" signs, is
 * looked up among the colour names, and is then read as hex if it has six characters. Text that
 * fits neither step becomes mid grey, so callers get a colour in each case.
 */
#include "Features/Agents/Marketplace/MarketplaceColor.h"

#include <QHash>

namespace MarketplaceColor {

namespace {
// Keys are lower case, so callers must lower the text first. Returning a reference lets constFind
// and constEnd refer to the same hash.
const QHash<QString, QColor> &namedColors()
{
    static const QHash<QString, QColor> colors = {
        {QStringLiteral("blue"), QColor::fromRgbF(0.2f, 0.4f, 0.9f)},
        {QStringLiteral("red"), QColor::fromRgbF(0.9f, 0.2f, 0.2f)},
        {QStringLiteral("green"), QColor::fromRgbF(0.2f, 0.8f, 0.4f)},
        {QStringLiteral("purple"), QColor::fromRgbF(0.6f, 0.3f, 0.8f)},
        {QStringLiteral("orange"), QColor::fromRgbF(0.9f, 0.5f, 0.1f)},
        {QStringLiteral("yellow"), QColor::fromRgbF(0.9f, 0.8f, 0.1f)},
        {QStringLiteral("pink"), QColor::fromRgbF(0.9f, 0.4f, 0.6f)},
        {QStringLiteral("teal"), QColor::fromRgbF(0.2f, 0.7f, 0.7f)},
        {QStringLiteral("indigo"), QColor::fromRgbF(0.3f, 0.2f, 0.8f)},
        {QStringLiteral("cyan"), QColor::fromRgbF(0.2f, 0.8f, 0.9f)},
    };
    return colors;
}

// Like a hex scanner: leading blanks skipped, an optional "0x", then digits up
// to the first non-digit; 0 when there are none.
quint32 scanHex(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (text.mid(i, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0)
        i += 2;
    quint32 value = 0;
    for (; i < text.size(); ++i) {
        const int digit = QStringLiteral("0123456789abcdef").indexOf(text.at(i).toLower());
        if (digit < 0)
            break;
        // Six digits fill at most 24 bits, so fromText cannot overflow this.
        value = value * 16 + quint32(digit);
    }
    return value;
}
}

QColor fromText(const QString &text)
{
    QString trimmed = text;
    while (trimmed.startsWith(QLatin1Char('#')))
        trimmed.remove(0, 1);
    while (trimmed.endsWith(QLatin1Char('#')))
        trimmed.chop(1);
    // Names go before the length test because "orange", "purple", "yellow" and "indigo" also have
    // six characters and would otherwise be scanned as hex.
    if (const auto named = namedColors().constFind(trimmed.toLower()); named != namedColors().constEnd())
        return *named;
    if (trimmed.size() == 6) {
        const quint32 value = scanHex(trimmed);
        // "ff8000" scans to 0xff8000, which gives red 255, green 128 and blue 0.
        return QColor::fromRgb((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff);
    }
    return QColor::fromRgbF(0.5f, 0.5f, 0.5f);
}

} // namespace MarketplaceColor
