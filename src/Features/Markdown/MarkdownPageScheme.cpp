#include "Features/Markdown/MarkdownPageScheme.h"

#include <QWebEngineUrlScheme>

namespace MarkdownPageScheme {

QString name()
{
    return QStringLiteral("qvxmarkdown");
}

void registerScheme()
{
    QWebEngineUrlScheme scheme(name().toLatin1());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Pages (host "page") load KaTeX's fonts from host "katex": web fonts are
    // fetched with CORS, which Chromium refuses for a scheme not marked for it.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed
                    | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

} // namespace MarkdownPageScheme
