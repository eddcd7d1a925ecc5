/*
 * Finds the requested file in the current folder and answers with its MIME type and the open file
 * as body.
 */
#include "Features/FileEditor/Preview/HtmlPreviewSchemeHandler.h"

#include "Features/FileEditor/Preview/HtmlPreviewAccess.h"

#include <QFile>
#include <QMimeDatabase>

WebProfiles::Answer HtmlPreviewSchemeHandler::answer(const QUrl &url, QObject *owner) const
{
    const std::optional<QString> path = HtmlPreviewAccess::servedFile(m_folder, url);
    if (!path)
        return {};
    auto *file = new QFile(*path, owner);
    if (!file->open(QIODevice::ReadOnly)) {
        // Frees the file now rather than leaving it to the owner.
        delete file;
        return {.failed = true};
    }
    return {QMimeDatabase().mimeTypeForFile(*path).name().toUtf8(), file};
}
