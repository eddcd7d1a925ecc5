/*
 * Names the page's own URL scheme and registers it with Qt WebEngine, which has to happen at
 * startup, before the application object is created.
 */
#include "Features/Chat/Markdown/MarkdownPageScheme.h"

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
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

} // namespace MarkdownPageScheme
