/*
 * Loads the KaTeX texts from the app's resources and wraps them in style and script elements for a
 * page. Both tag functions return an empty string unless the Markdown holds math and all three
 * resources have content, so other pages do not carry the library.
 */
#include "Features/Markdown/MathRenderAssets.h"

#include "Features/Markdown/MarkdownHTML.h"

#include <QFile>

namespace MathRenderAssets {

namespace {

QString readResource(const QString &name)
{
    QFile file(QStringLiteral(":/KaTeX/") + name);
    // A resource that cannot be opened reads as empty, which isAvailable takes as missing.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

struct Assets
{
    QString js = readResource(QStringLiteral("katex.min.js"));
    QString autoRender = readResource(QStringLiteral("auto-render.min.js"));
    QString css = readResource(QStringLiteral("katex-inline.css"));
};

const Assets &assets()
{
    // Read on the first call and kept for the life of the process; a failed read is not tried
    // again.
    static const Assets loaded;
    return loaded;
}

bool includesMath(const QString &markdown)
{
    // The text is tested first, so Markdown without math does not load the resources.
    return MarkdownHTML::containsMath(markdown) && isAvailable();
}

} // namespace

bool isAvailable()
{
    const Assets &loaded = assets();
    return !loaded.js.isEmpty() && !loaded.autoRender.isEmpty() && !loaded.css.isEmpty();
}

QString styleTag(const QString &markdown)
{
    if (!includesMath(markdown))
        return {};
    return QLatin1String("<style>") + assets().css + QLatin1String("</style>");
}

QString mathFunctionDefinition()
{
    // Backslashes are escaped for C++ and again for JavaScript, so four here reach KaTeX as one.
    // Single dollars are not among the delimiters.
    return QStringLiteral(
        "window.__qvxRenderMath = function(root) {"
        " if (typeof renderMathInElement !== 'function') { return; }"
        " renderMathInElement(root || document.body, {"
        " delimiters: [{left: '$$', right: '$$', display: true}, {left: '\\\\[', right: '\\\\]', display: true},"
        " {left: '\\\\(', right: '\\\\)', display: false}],"
        " throwOnError: false,"
        " ignoredTags: ['script', 'noscript', 'style', 'textarea', 'pre', 'code'],"
        " ignoredClasses: ['katex'] });"
        " };"
        " window.__qvxRenderMath(document.body);");
}

QString scriptTag(const QString &markdown, const QString &scriptNonce)
{
    if (!includesMath(markdown))
        return {};
    const QString open = QStringLiteral("<script nonce=\"%1\">").arg(scriptNonce);
    const QLatin1String close("</script>");
    const Assets &loaded = assets();
    const QString definition = mathFunctionDefinition();
    // Appended into one reserved buffer: chained operator+ on the large library text is far slower.
    QString tag;
    tag.reserve(3 * (open.size() + close.size()) + loaded.js.size() + loaded.autoRender.size() + definition.size());
    // The order matters: the definition comes last because it calls renderMathInElement as soon as
    // it runs, and does nothing if that function is not there yet.
    for (const QString *script : {&loaded.js, &loaded.autoRender, &definition})
        tag.append(open).append(*script).append(close);
    return tag;
}

} // namespace MathRenderAssets
