#include "Features/FileEditor/Preview/HtmlPreviewScheme.h"

#include <QWebEngineUrlScheme>

namespace HtmlPreviewScheme {

QString name()
{
    return QStringLiteral("qvxhtmlpreview");
}

void registerScheme()
{
    QWebEngineUrlScheme scheme(name().toLatin1());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

} // namespace HtmlPreviewScheme
