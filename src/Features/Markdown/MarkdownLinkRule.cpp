#include "Features/Markdown/MarkdownLinkRule.h"

namespace MarkdownLinkRule {

bool opensExternally(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"mailto")
        return true;
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

} // namespace MarkdownLinkRule
