#include "Features/Markdown/MarkdownPageScheme.h"

#include "Platform/WebProfiles.h"

namespace MarkdownPageScheme {

QString name()
{
    return QStringLiteral("qvxmarkdown");
}

void registerScheme()
{
    // Pages (host "page") load KaTeX's fonts from host "katex": web fonts are
    // fetched with CORS, which every declared scheme allows.
    WebProfiles::declareScheme({name().toLatin1(), true});
}

} // namespace MarkdownPageScheme
