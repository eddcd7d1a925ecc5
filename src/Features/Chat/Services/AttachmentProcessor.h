#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QUrl>

// Prepares a turn's attached files for `chat.send`: what goes inline and a
// manifest listing every item. Files are listed by path and never read
// wholesale, so this never fails.
class AttachmentProcessor
{
public:
    struct Result
    {
        QJsonArray inlineAttachments;
        QString manifestText;
    };

    static Result process(const QList<QUrl> &attachments);
};
