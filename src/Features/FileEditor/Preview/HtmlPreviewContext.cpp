#include "Features/FileEditor/Preview/HtmlPreviewContext.h"

#include "Features/FileEditor/Preview/HtmlPreviewAccess.h"
#include "Features/FileEditor/Preview/HtmlPreviewInterceptor.h"
#include "Features/FileEditor/Preview/HtmlPreviewScheme.h"
#include "Features/FileEditor/Preview/HtmlPreviewSchemeHandler.h"

#include <QDesktopServices>

HtmlPreviewContext::HtmlPreviewContext(QObject *parent)
    : QObject(parent)
    , m_interceptor(new HtmlPreviewInterceptor(this))
    , m_schemeHandler(new HtmlPreviewSchemeHandler(this))
{
}

void HtmlPreviewContext::setFilePath(const QString &path)
{
    if (m_filePath == path)
        return;
    m_filePath = path;
    m_schemeHandler->setFolder(HtmlPreviewAccess::folderOf(path));
    Q_EMIT filePathChanged();
}

QUrl HtmlPreviewContext::pageUrl() const
{
    return m_filePath.isEmpty() ? QUrl() : HtmlPreviewAccess::pageUrl(m_filePath);
}

QQuickWebEngineProfile *HtmlPreviewContext::profile() const
{
    if (m_profile)
        return m_profile;
    // Made on first use: the profile starts the web engine.
    auto *self = const_cast<HtmlPreviewContext *>(this);
    m_profile = new QQuickWebEngineProfile(self);
    m_profile->setOffTheRecord(true);
    m_profile->setHttpCacheType(QQuickWebEngineProfile::MemoryHttpCache);
    m_profile->setUrlRequestInterceptor(m_interceptor);
    m_profile->installUrlSchemeHandler(HtmlPreviewScheme::name().toLatin1(), m_schemeHandler);
    return m_profile;
}

bool HtmlPreviewContext::acceptsNavigation(const QUrl &url) const
{
    return url.adjusted(QUrl::RemoveFragment) == pageUrl();
}

void HtmlPreviewContext::followLink(const QUrl &url) const
{
    if (HtmlPreviewAccess::opensInBrowser(url))
        QDesktopServices::openUrl(url);
}
