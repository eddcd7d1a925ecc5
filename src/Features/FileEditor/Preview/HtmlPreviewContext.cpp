/*
 * Ties the chosen HTML file to the handler that serves its folder, the page's address and the web
 * profile. A new path only points the same handler at another folder, so a profile already made
 * goes on working and serves from there.
 */
#include "Features/FileEditor/Preview/HtmlPreviewContext.h"

#include "Features/FileEditor/Preview/HtmlPreviewAccess.h"
#include "Features/FileEditor/Preview/HtmlPreviewScheme.h"
#include "Features/FileEditor/Preview/HtmlPreviewSchemeHandler.h"
#include "Platform/WebProfiles.h"

#include <QDesktopServices>

HtmlPreviewContext::HtmlPreviewContext(QObject *parent)
    : QObject(parent)
    , m_schemeHandler(new HtmlPreviewSchemeHandler(this))
{
}

void HtmlPreviewContext::setFilePath(const QString &path)
{
    if (m_filePath == path)
        return;
    m_filePath = path;
    // Must come before the signal: whoever reacts to it by loading the new pageUrl needs the new
    // folder in place.
    m_schemeHandler->setFolder(HtmlPreviewAccess::folderOf(path));
    Q_EMIT filePathChanged();
}

QUrl HtmlPreviewContext::pageUrl() const
{
    return m_filePath.isEmpty() ? QUrl() : HtmlPreviewAccess::pageUrl(m_filePath);
}

QObject *HtmlPreviewContext::profile() const
{
    // The QPointer turns null if the profile is destroyed, and the next call then makes a new one.
    if (m_profile)
        return m_profile;
    // Made on first use: the profile starts the web engine.
    // The web engine may still ask for a file while the profile is torn
    // down, after this context has freed the handler.
    const QPointer<const HtmlPreviewSchemeHandler> files = m_schemeHandler;
    m_profile = WebProfiles::create({HtmlPreviewScheme::name().toLatin1(),
                                     [files](const QUrl &url, QObject *owner) {
                                         // With the handler gone, the answer is the same default
                                         // one a file outside the folder gets.
                                         return files ? files->answer(url, owner) : WebProfiles::Answer{};
                                     },
                                     &HtmlPreviewAccess::allowsRequest},
                                    const_cast<HtmlPreviewContext *>(this));
    return m_profile;
}

bool HtmlPreviewContext::acceptsNavigation(const QUrl &url) const
{
    // "#part" on the page's own address passes; another file name or an added query does not.
    return url.adjusted(QUrl::RemoveFragment) == pageUrl();
}

void HtmlPreviewContext::followLink(const QUrl &url) const
{
    if (HtmlPreviewAccess::opensInBrowser(url))
        QDesktopServices::openUrl(url);
}
