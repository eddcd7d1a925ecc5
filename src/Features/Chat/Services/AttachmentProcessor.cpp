/*
 * Builds a text manifest with one line per attachment URL, in list order; the inline array comes
 * back empty.
 */
#include "Features/Chat/Services/AttachmentProcessor.h"

AttachmentProcessor::Result AttachmentProcessor::process(const QList<QUrl> &attachments)
{
    if (attachments.isEmpty())
        return {};
    QString manifest = QStringLiteral("\n\nAttachment manifest:");
    for (const QUrl &url : attachments)
        manifest += QStringLiteral("\n- ") + (url.isLocalFile() ? url.toLocalFile() : url.toString());
    return {{}, manifest};
}
