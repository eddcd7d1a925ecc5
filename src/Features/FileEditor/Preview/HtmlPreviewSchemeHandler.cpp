#include "Features/FileEditor/Preview/HtmlPreviewSchemeHandler.h"

#include "Features/FileEditor/Preview/HtmlPreviewAccess.h"

#include <QFile>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>

void HtmlPreviewSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    const std::optional<QString> path = HtmlPreviewAccess::servedFile(m_folder, job->requestUrl());
    if (!path)
        return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    auto *file = new QFile(*path, job);
    if (!file->open(QIODevice::ReadOnly))
        return job->fail(QWebEngineUrlRequestJob::RequestFailed);
    job->reply(QMimeDatabase().mimeTypeForFile(*path).name().toUtf8(), file);
}
