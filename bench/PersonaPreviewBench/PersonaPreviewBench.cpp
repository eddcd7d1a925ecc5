// The persona preview's line classifier and inline passes over a 100 KB
// MEMORY.md, against cmark-gfm's plain HTML rendering of the same text.
#include "BenchFigure.h"

#include "Features/Agents/Persona/MarkdownPreviewClassifier.h"

#include <QCoreApplication>
#include <QString>

#include <cmark-gfm.h>
#include <cstdlib>

namespace {
// Builds one Markdown text by repeating a fixed section, then times two readers of it side by
// side: the preview's line parser on the QString and cmark's HTML renderer on the UTF-8 bytes.
// Both results are thrown away, so only the time is reported.
QString memoryFile()
{
    const QString section = QStringLiteral(
        "## Session notes\n\n"
        "- The user prefers **short answers** and *concrete* examples.\n"
        "- Project `orvane-core` lives in ~/work; run `npm test` before a release.\n"
        "1. Check the __gateway__ log\n"
        "2. Restart with `launchctl kickstart`\n"
        "> Remember: snake_case names in the config, camelCase in the app.\n"
        "```\nlet port = 18789;\n```\n"
        "A plain line of memory that says what happened and when it happened.\n\n---\n\n");
    QString text = QStringLiteral("# MEMORY.md\n\n");
    // Whole sections are appended, so the text ends at or just past 102,400 characters and never
    // stops inside a code fence.
    while (text.size() < 100 * 1024)
        text += section;
    return text;
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString memory = memoryFile();
    // Converted before the timing, so cmark's side doesn't pay for the encoding.
    const QByteArray utf8 = memory.toUtf8();
    BenchFigure::print("persona preview classify and style (100 KB MEMORY.md)",
                       BenchFigure::interleavedMs(
                           [&] { MarkdownPreviewClassifier::parseLines(memory); },
                           [&] { std::free(cmark_markdown_to_html(utf8.constData(), size_t(utf8.size()), CMARK_OPT_DEFAULT)); }, 5),
                       "-");
    return 0;
}
