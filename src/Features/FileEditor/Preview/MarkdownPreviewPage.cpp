/*
 * Builds the preview page as one string: a head with the security policy, math styles and style
 * sheet, then the converted Markdown and the math script. The nonce given to build goes into both
 * the policy and the script tag; the two must match or the script does not run. styleSheet also
 * stands alone and returns the same CSS that build embeds.
 */
#include "Features/FileEditor/Preview/MarkdownPreviewPage.h"

#include "Features/Markdown/MarkdownHTML.h"
#include "Features/Markdown/MarkdownPageScheme.h"
#include "Features/Markdown/MathRenderAssets.h"

namespace MarkdownPreviewPage {
namespace {

// The field order is that of the values in both palettes below. All fields have the same type, so
// a swapped pair still compiles and only shows as wrong colours.
struct Palette
{
    const char *text, *background, *headings, *links, *lines, *codeBackground, *quoteText;
};

constexpr Palette lightPalette{"#1e1e1e", "#ffffff", "#111111", "#0366d6", "#ddd", "#f5f5f5", "#666"};
constexpr Palette darkPalette{"#d4d4d4", "#1e1e1e", "#e0e0e0", "#569cd6", "#444", "#2d2d2d", "#999"};

// Whatever no directive names falls back to default-src and is refused. Inline styles must be
// allowed because the style sheet is embedded without a nonce. The policy ends up inside a
// double-quoted attribute, so it may hold single quotes only.
QString contentSecurityPolicy(const QString &scriptNonce)
{
    return QStringLiteral("default-src 'none'; script-src 'nonce-%1'; style-src 'unsafe-inline'; "
                          "img-src https: data:; font-src %2:")
        .arg(scriptNonce, MarkdownPageScheme::name());
}

} // namespace

QString styleSheet(bool dark)
{
    const Palette &p = dark ? darkPalette : lightPalette;
    // The markers %1 to %7 follow the argument order below, and one colour fills every place with
    // its number: %5 draws the heading lines, quote bar, table borders and rule. A "%" followed by
    // a digit would be taken for a marker; "100%;" is left as it is.
    return QStringLiteral(
               "    body {\n"
               "        font-family: -apple-system, BlinkMacSystemFont, \"Segoe UI\", Helvetica, Arial, sans-serif;\n"
               "        font-size: 14px;\n"
               "        line-height: 1.6;\n"
               "        color: %1;\n"
               "        background: %2;\n"
               "        padding: 16px 20px;\n"
               "        margin: 0;\n"
               "        word-wrap: break-word;\n"
               "    }\n"
               "    h1, h2, h3, h4, h5, h6 { color: %3; margin-top: 1.2em; margin-bottom: 0.4em; }\n"
               "    h1 { font-size: 1.8em; border-bottom: 1px solid %5; padding-bottom: 0.3em; }\n"
               "    h2 { font-size: 1.4em; border-bottom: 1px solid %5; padding-bottom: 0.2em; }\n"
               "    h3 { font-size: 1.2em; }\n"
               "    a { color: %4; text-decoration: none; }\n"
               "    a:hover { text-decoration: underline; }\n"
               "    code {\n"
               "        background: %6;\n"
               "        padding: 2px 6px;\n"
               "        border-radius: 3px;\n"
               "        font-family: \"SF Mono\", Menlo, monospace;\n"
               "        font-size: 0.9em;\n"
               "    }\n"
               "    pre {\n"
               "        background: %6;\n"
               "        padding: 12px;\n"
               "        border-radius: 6px;\n"
               "        overflow-x: auto;\n"
               "    }\n"
               "    pre code { background: none; padding: 0; }\n"
               "    blockquote {\n"
               "        border-left: 4px solid %5;\n"
               "        margin: 0.5em 0;\n"
               "        padding: 0.2em 1em;\n"
               "        color: %7;\n"
               "    }\n"
               "    table { border-collapse: collapse; width: 100%; margin: 0.8em 0; }\n"
               "    th, td { border: 1px solid %5; padding: 6px 12px; text-align: left; }\n"
               "    th { background: %6; font-weight: 600; }\n"
               "    img { max-width: 100%; }\n"
               "    hr { border: none; border-top: 1px solid %5; margin: 1.5em 0; }\n"
               "    ul, ol { padding-left: 1.5em; }\n"
               "    li { margin: 0.2em 0; }\n")
        .arg(QLatin1String(p.text), QLatin1String(p.background), QLatin1String(p.headings), QLatin1String(p.links),
             QLatin1String(p.lines), QLatin1String(p.codeBackground), QLatin1String(p.quoteText));
}

// The pieces are joined with + and the Markdown never passes through arg(), so a "%1" in the
// user's text survives. The page's style sheet follows the math styles and wins over them at equal
// specificity. The script tag comes after the content, so the div it works on is already parsed.
QString build(const QString &markdown, bool dark, const QString &scriptNonce)
{
    // Without the doctype the page is in quirks mode, where KaTeX refuses to render.
    return QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n")
        + QStringLiteral("<meta http-equiv=\"Content-Security-Policy\" content=\"%1\">\n").arg(contentSecurityPolicy(scriptNonce))
        + MathRenderAssets::styleTag(markdown) + QStringLiteral("\n<style>\n") + styleSheet(dark)
        + QStringLiteral("</style>\n</head>\n<body>\n<div id=\"content\">") + MarkdownHTML::convertMarkdown(markdown)
        + QStringLiteral("</div>\n") + MathRenderAssets::scriptTag(markdown, scriptNonce)
        + QStringLiteral("\n</body>\n</html>");
}

} // namespace MarkdownPreviewPage
