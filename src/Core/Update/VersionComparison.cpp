/*
 * Turns both versions into lists of numbers and lets the first differing position decide.
 */
#include "Core/Update/VersionComparison.h"

#include <QList>

namespace {
QList<qlonglong> numericPieces(const QString &version)
{
    QList<qlonglong> pieces;
    for (const QString &piece : version.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qlonglong number = piece.toLongLong(&ok);
        if (ok)
            pieces.append(number);
    }
    return pieces;
}
} // namespace

bool compareVersions(const QString &version, const QString &other)
{
    const QList<qlonglong> left = numericPieces(version);
    const QList<qlonglong> right = numericPieces(other);
    // 1.10 beats 1.9 because 10 > 9 as numbers. 1.2 and 1.2.0 run through all three positions
    // without a difference, so neither is newer.
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qlonglong a = left.value(i, 0);
        const qlonglong b = right.value(i, 0);
        if (a != b)
            return a > b;
    }
    return false;
}
