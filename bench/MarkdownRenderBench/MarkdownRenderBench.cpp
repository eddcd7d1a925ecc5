// Converting a 20 KB assistant answer: the web view's own converter, and the
// Markdown view's cmark-gfm rendering with extensions, each against
// cmark-gfm's plain HTML rendering of the same text.
#include "BenchFigure.h"

#include "Features/Markdown/MarkdownHTML.h"
#include "Features/Markdown/MarkdownRichText.h"

#include <QByteArray>
#include <QString>

#include <cmark-gfm.h>

#include <cstdlib>

namespace {

// Appends whole numbered sections until the UTF-8 form reaches the requested size, so the answer
// may run over by less than one section and never ends inside a table or code block. A size of
// zero gives an empty string.
QString answerOf(qsizetype bytes)
{
    const QString section = QStringLiteral(
        "## Step %1\n\n"
        "First we **compute** the value with `solve()` and *check* it, see [docs](https://docs.example/x).\n"
        "The result is $x^2 + y^2 = r^2$ for every point.\n\n"
        "- item one with ~~old~~ new text\n- item two\n1. first\n2. second\n\n"
        "| name | value |\n|:---|---:|\n| a | 1 |\n| b | 2 |\n\n"
        "> quoted line\n\n"
        "```python\nfor i in range(10):\n    print(i)\n```\n\n"
        "$$\n\\int_0^1 x\\,dx = \\frac{1}{2}\n$$\n\n");
    QString answer;
    // Measured in UTF-8 because QString::size() counts UTF-16 units, not bytes.
    for (int step = 1; answer.toUtf8().size() < bytes; ++step)
        answer += section.arg(step);
    return answer;
}

} // namespace

int main()
{
    const QString answer = answerOf(20 * 1024);
    // Encoded once before any timing, so the baseline's figure does not include the conversion
    // from QString.
    const QByteArray utf8 = answer.toUtf8();
    std::printf("answer: %lld bytes\n", static_cast<long long>(utf8.size()));

    // cmark-gfm hands back a heap buffer that the caller owns; freeing it here keeps repeated runs
    // from piling up memory, and puts the release inside the measured time.
    const auto baseline = [&] { std::free(cmark_markdown_to_html(utf8.constData(), size_t(utf8.size()), CMARK_OPT_DEFAULT)); };
    BenchFigure::print("convertMarkdown (20 KB answer)",
                       BenchFigure::interleavedMs([&] { MarkdownHTML::convertMarkdown(answer); }, baseline, 20), "-");
    // Each section carries one inline and one display formula, so the math grows with the answer's
    // length.
    BenchFigure::print("buildHTML (20 KB answer, with KaTeX)",
                       BenchFigure::interleavedMs([&] { MarkdownHTML::buildHTML(answer, false, QStringLiteral("n")); }, baseline, 20),
                       "-");
    BenchFigure::print("cmark-gfm rich text with extensions (20 KB answer)",
                       BenchFigure::interleavedMs([&] { MarkdownRichText::toHtml(answer); }, baseline, 20), "-");
    return 0;
}
