// Colouring a 1 MiB JavaScript file: the whole-document paint map of the
// code editor, against QTextDocument::setPlainText of the same text (what
// showing the file costs the editor anyway).
#include "BenchFigure.h"

#include "Features/FileEditor/Syntax/SyntaxPaintMap.h"
#include "Features/FileEditor/Syntax/SyntaxRules.h"

#include <QGuiApplication>
#include <QString>
#include <QTextDocument>

namespace {

// Repeats one numbered section until there are at least `bytes` characters, then cuts to that
// exact length. The text is plain ASCII, so one QString unit stands for one byte of a UTF-8 file.
QString javaScriptOf(qsizetype bytes)
{
    // Mixes comments, strings, a template literal, numbers and keywords; the string holding `//`
    // has to stay a string.
    const QString section = QStringLiteral(
        "/* Section %1: helpers for the report view.\n"
        " * Every function keeps its state local. */\n"
        "import { format } from \"./format.js\";\n"
        "export async function render%1(items, options = {}) {\n"
        "    const total = items.reduce((sum, item) => sum + item.value * 1.5e3, 0); // running sum\n"
        "    if (total > 0x1F && options.verbose !== false) {\n"
        "        console.log(`total of ${items.length} items: ${total}`);\n"
        "    }\n"
        "    for (let i = 0; i < items.length; i++) {\n"
        "        const label = 'item-' + i + \"://not a comment\";\n"
        "        await Promise.resolve(format(label, null, undefined, true));\n"
        "    }\n"
        "    return new Map(Object.entries({ total, count: items.length }));\n"
        "}\n\n");
    QString text;
    // `arg` fills both `%1` places with the same number, so step 2 gives "Section 2" and
    // `render2`.
    for (int step = 1; text.size() < bytes; ++step)
        text += section.arg(step);
    // The cut can fall inside a section, so the text may end in an open comment, string or block.
    text.truncate(bytes);
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    // QTextDocument works with fonts, which need a QGuiApplication; a QCoreApplication would not
    // do.
    QGuiApplication application(argc, argv);
    const QString text = javaScriptOf(1024 * 1024);
    std::printf("text: %lld UTF-16 units\n", static_cast<long long>(text.size()));
    const QList<SyntaxRule> &rules = SyntaxRules::rules(SyntaxRules::Family::JavaScript);
    SyntaxPaintMap::build(text.left(4096), rules); // compiles the patterns once

    // A new document each run keeps the clearing of old text out of the baseline, but its
    // construction and destruction count.
    const auto baseline = [&] {
        QTextDocument document;
        document.setPlainText(text);
    };
    BenchFigure::print("paint map (1 MiB JavaScript)",
                       BenchFigure::interleavedMs([&] { SyntaxPaintMap::build(text, rules); }, baseline), "-");
    return 0;
}
