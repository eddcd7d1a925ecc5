/*
 * Checks a request's address with HtmlPreviewAccess and blocks it unless allowed.
 */
#include "Features/FileEditor/Preview/HtmlPreviewInterceptor.h"

#include "Features/FileEditor/Preview/HtmlPreviewAccess.h"

void HtmlPreviewInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (!HtmlPreviewAccess::allowsRequest(info.requestUrl()))
        info.block(true);
}
