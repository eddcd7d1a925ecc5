/*
 * Turns free-form version text into lists of numbers and orders two such texts. compare() sends
 * both sides through normalizedComponents(), which takes the version out with
 * extractVersionString() and reads its dotted pieces as integers. No failure is reported: a piece
 * without a leading number counts as 0.
 */
#include "OrvaneVersionComparator.h"

#include <QRegularExpression>

namespace {
QString trimmedOfV(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto isV = [](QChar c) { return c == QLatin1Char('v') || c == QLatin1Char('V'); };
    while (start < end && isV(text.at(start)))
        ++start;
    while (end > start && isV(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

qint64 leadingNumber(const QString &piece)
{
    qsizetype length = 0;
    // Text after the digits is ignored, so "3rc" gives 3. An empty run or a number too large for
    // qint64 gives 0.
    while (length < piece.size() && piece.at(length).isNumber())
        ++length;
    bool ok = false;
    const qint64 value = piece.left(length).toLongLong(&ok);
    return ok ? value : 0;
}
}

namespace OrvaneVersionComparator {

QString extractVersionString(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(v?(\d+(?:\.\d+){1,3}))"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch match = pattern.match(trimmed);
    return match.hasMatch() ? trimmedOfV(match.captured(0)) : trimmed;
}

QList<qint64> normalizedComponents(const QString &text)
{
    QString version = trimmedOfV(extractVersionString(text).trimmed());
    // Matters for the fallback text only, as a matched version holds no hyphen: "v22-rc.1" has no
    // dotted number, comes back whole and is cut to "22" here.
    const QStringList beforeSuffix = version.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (!beforeSuffix.isEmpty())
        version = beforeSuffix.first();
    QList<qint64> components;
    for (const QString &piece : version.split(QLatin1Char('.'), Qt::SkipEmptyParts))
        components.append(leadingNumber(piece));
    return components;
}

int compare(const QString &first, const QString &second)
{
    const QList<qint64> a = normalizedComponents(first);
    const QList<qint64> b = normalizedComponents(second);
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        // Missing pieces count as 0, so "1.2" equals "1.2.0".
        const qint64 left = i < a.size() ? a.at(i) : 0;
        const qint64 right = i < b.size() ? b.at(i) : 0;
        if (left != right)
            return left < right ? -1 : 1;
    }
    return 0;
}

}
