#pragma once

#include <QList>
#include <QString>

// Reading and ordering core and Node.js version texts.
namespace OrvaneVersionComparator {

// The first "v?N.N[.N[.N]]" in the text, without v/V at its ends; the
// trimmed text when there is none.
QString extractVersionString(const QString &text);
QList<qint64> normalizedComponents(const QString &text);
// Negative when first < second, 0 when the same, positive when higher.
int compare(const QString &first, const QString &second);

}
