#pragma once

#include <QString>

// Which links from content we did not write (a skill's or a plugin's
// documentation, a manifest's homepage) may be handed to the desktop to open:
// web pages and mail addresses only, never files, scripts or app schemes.
namespace ExternalLink {

// http and https with a host, and mailto with an address.
bool opensExternally(const QString &link);

} // namespace ExternalLink
