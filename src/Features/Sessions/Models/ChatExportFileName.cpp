#include "Features/Sessions/Models/ChatExportFileName.h"

#include "Features/Sessions/Models/ChatSession.h"

#include <QStringView>
#include <QTextBoundaryFinder>

namespace {

constexpr qsizetype maxFileNameBytes = 255;
const QString extension = QStringLiteral(".md");

// "/" would make the name a path; other control characters than spacing
// ones (NUL among them) cut it short or cannot be typed.
QString withoutUnsafeCharacters(const QString &title)
{
    QString safe;
    safe.reserve(title.size());
    for (const QChar character : title) {
        if (character == u'/')
            safe += u'_';
        else if (character.category() != QChar::Other_Control)
            safe += character;
        else if (character.isSpace())
            safe += u' ';
    }
    return safe;
}

// A leading dot hides the file.
QString withoutLeadingDots(QString name)
{
    name = name.trimmed();
    while (name.startsWith(u'.'))
        name = name.mid(1).trimmed();
    return name;
}

// The longest start of `text` of whole user-perceived characters within `budget` bytes of UTF-8.
QString cutToBytes(const QString &text, qsizetype budget)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0;
    qsizetype bytes = 0;
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        bytes += QStringView(text).mid(kept, next - kept).toUtf8().size();
        if (bytes > budget)
            break;
        kept = next;
    }
    return text.left(kept);
}

} // namespace

QString chatExportFileName(const QString &title)
{
    const QString name = withoutLeadingDots(withoutUnsafeCharacters(title));
    const QString stem = cutToBytes(name, maxFileNameBytes - extension.toUtf8().size()).trimmed();
    return (stem.isEmpty() ? ChatSession::defaultTitle() : stem) + extension;
}
