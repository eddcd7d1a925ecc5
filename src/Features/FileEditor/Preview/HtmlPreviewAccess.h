#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// What the HTML preview's page may load: files inside the folder of the HTML
// file, by canonical path (so neither ".." nor a symbolic link leads out), on
// the preview's own scheme, and data the page carries itself. Nothing remote.
namespace HtmlPreviewAccess {

// The folder a page may read, canonical; empty when it does not exist.
QString folderOf(const QString &htmlFilePath);
// The address the HTML file's page loads from.
QUrl pageUrl(const QString &htmlFilePath);
// The file a request of the page reads, when it lies inside the folder.
std::optional<QString> servedFile(const QString &canonicalFolder, const QUrl &url);
bool allowsRequest(const QUrl &url);
// Links the user follows out of the page open in the default browser.
bool opensInBrowser(const QUrl &url);

} // namespace HtmlPreviewAccess
