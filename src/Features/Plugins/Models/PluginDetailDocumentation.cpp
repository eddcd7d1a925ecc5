/*
 * Prepares a plugin's Markdown for display by splitting it into lines, dropping the leading run of
 * blanks and headings, and joining the rest with "\n".
 */
#include "Features/Plugins/Models/PluginDetailDocumentation.h"

#include <QStringList>

namespace {

// Each of these ends a line by itself, so "\r\n" leaves an empty line between.
bool endsDocumentationLine(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

QStringList documentationLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (endsDocumentationLine(text.at(i))) {
            lines.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    // The text after the last separator is a line too, so empty input gives one empty line.
    lines.append(text.mid(start));
    return lines;
}

} // namespace

QString pluginDetailDocumentation(const QString &documentationMarkdown, const QString &description)
{
    QStringList lines = documentationLines(documentationMarkdown);
    qsizetype first = 0;
    while (first < lines.size()) {
        const QString trimmed = lines.at(first).trimmed();
        // Any line starting with "#" after trimming counts as a heading: "# Title\n\nBody\n## Use"
        // becomes "Body\n## Use", as later headings stay.
        if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('#')))
            break;
        ++first;
    }
    const QString kept = lines.mid(first).join(QLatin1Char('\n')).trimmed();
    return kept.isEmpty() ? description : kept;
}
