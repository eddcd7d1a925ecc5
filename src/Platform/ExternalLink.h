#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Which links from content we did not write (a chat reply, a file preview, a
// skill's or a plugin's documentation, a manifest's homepage) may be handed
// to the desktop to open: web pages and mail addresses only, never files,
// scripts or app schemes.
namespace ExternalLink {

// The link as it may leave the app: http and https with a host as given; a
// mailto rebuilt from its one address and at most its subject and body, so
// no other field (attach, cc, …) reaches the mail program; none otherwise.
std::optional<QUrl> externalUrl(const QUrl &url);
// The same for a link text, parsed strictly.
std::optional<QUrl> externalUrl(const QString &link);

bool opensExternally(const QString &link);

} // namespace ExternalLink
