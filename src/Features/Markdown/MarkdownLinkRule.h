#pragma once

#include <QUrl>

#include <optional>

// Which links activated in rendered Markdown the desktop may open: web pages
// with a host, and mail links with one address and at most a subject and a
// body. Views decide what other schemes of their own (file references) do;
// everything else is dropped.
namespace MarkdownLinkRule {

bool opensExternally(const QUrl &url);
// What the desktop is handed: the link itself, or a mail link rebuilt from
// the parts it may carry; none for a link that stays.
std::optional<QUrl> externalUrl(const QUrl &url);

} // namespace MarkdownLinkRule
