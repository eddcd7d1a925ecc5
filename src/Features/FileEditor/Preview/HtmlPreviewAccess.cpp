/*
 * Translates between an HTML file's path, its address on the preview scheme and the files its page
 * may read. servedFile expects the canonical folder from folderOf and accepts only the scheme and
 * host that pageUrl sets.
 */
#include "Features/FileEditor/Preview/HtmlPreviewAccess.h"

#include "Features/FileEditor/Preview/HtmlPreviewScheme.h"

#include <QDir>
#include <QFileInfo>

namespace HtmlPreviewAccess {
namespace {

const QString pageHost = QStringLiteral("preview");

} // namespace

QString folderOf(const QString &htmlFilePath)
{
    return QFileInfo(QFileInfo(htmlFilePath).absolutePath()).canonicalFilePath();
}

QUrl pageUrl(const QString &htmlFilePath)
{
    QUrl url;
    url.setScheme(HtmlPreviewScheme::name());
    url.setHost(pageHost);
    // Decoded mode takes the name literally, so a "%", "#" or "?" in it stays part of the path.
    url.setPath(QLatin1Char('/') + QFileInfo(htmlFilePath).fileName(), QUrl::DecodedMode);
    return url;
}

std::optional<QString> servedFile(const QString &canonicalFolder, const QUrl &url)
{
    // With an empty folder the prefix tested below would be just "/", which every absolute Unix
    // path has.
    if (canonicalFolder.isEmpty() || url.scheme() != HtmlPreviewScheme::name() || url.host() != pageHost)
        return std::nullopt;
    const QString path = QFileInfo(canonicalFolder + QDir::cleanPath(url.path(QUrl::FullyDecoded))).canonicalFilePath();
    // The added slash keeps "/a/site2/x.css" from passing for a file in "/a/site". A missing file
    // has an empty canonical path and fails here too.
    if (!path.startsWith(canonicalFolder + QLatin1Char('/')) || !QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

bool allowsRequest(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == HtmlPreviewScheme::name() || scheme == u"data" || scheme == u"blob" || scheme == u"about";
}

bool opensInBrowser(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

} // namespace HtmlPreviewAccess
