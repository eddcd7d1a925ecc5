#pragma once

#include <QUrl>

// Which links activated in rendered Markdown the desktop may open: web pages
// with a host, and mail links. Views decide what other schemes of their own
// (file references) do; everything else is dropped.
namespace MarkdownLinkRule {

bool opensExternally(const QUrl &url);

} // namespace MarkdownLinkRule
