/*
 * Both questions about a link go to the same ExternalLink check, so their answers agree.
 */
#include "Features/Markdown/MarkdownLinkRule.h"

#include "Platform/ExternalLink.h"

namespace MarkdownLinkRule {

bool opensExternally(const QUrl &url)
{
    return externalUrl(url).has_value();
}

std::optional<QUrl> externalUrl(const QUrl &url)
{
    return ExternalLink::externalUrl(url);
}

} // namespace MarkdownLinkRule
