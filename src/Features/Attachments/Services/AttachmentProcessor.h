#pragma once

#include "Features/Attachments/Models/AttachmentInlineBudget.h"
#include "Features/Attachments/Models/ImageMetadata.h"

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

struct AttachmentPathFacts;

// Prepares a turn's attached files and folders for `chat.send`: small images
// travel inline within the budget, and a manifest names every attachment so
// the agent reads the rest itself, by path and selectively. Nothing is read
// before its budget checks pass and nothing inside a folder is listed, so
// preparing never fails: every problem becomes a line of the manifest.
class AttachmentProcessor
{
public:
    using ImageMetadataReader = std::function<std::optional<ImageMetadata>(const QString &path)>;

    struct Result
    {
        // {"type": "image", "mimeType": …, "content": base64} per inlined image.
        QJsonArray inlineAttachments;
        // Empty without attachments, else begins with two line feeds.
        QString manifestText;
    };

    explicit AttachmentProcessor(AttachmentInlineBudget budget = {},
                                 ImageMetadataReader imageMetadataReader = &ImageMetadata::read);

    Result process(const QList<QUrl> &attachments) const;

    const AttachmentInlineBudget &budget() const { return m_budget; }

private:
    struct ManifestItem
    {
        QString kind;
        QString path;
        QString fileName;
        QString fileExtension;
        QString uti;
        std::optional<qint64> size;
        bool isDirectory = false;
        QString handling;
        std::optional<QString> reason;
    };
    struct RunningTotals
    {
        qint64 bytes = 0;
        qint64 pixels = 0;
        qint64 estimatedRequestBytes = 0;
    };

    void prepareImage(const AttachmentPathFacts &facts, ManifestItem &item, RunningTotals &totals,
                      QJsonArray &inlineAttachments) const;
    // The reason an image goes by path, or nothing when it fits; `estimate`
    // is the request size the image would bring the turn to.
    std::optional<QString> pathModeReason(std::optional<qint64> size, const std::optional<ImageMetadata> &metadata,
                                          const RunningTotals &totals, qint64 *estimate) const;
    static QString mimeType(const QString &imageExtension);
    static QString suggestedHandling(const QString &extension, const QString &uti);
    static QString renderManifest(const QList<ManifestItem> &items);

    AttachmentInlineBudget m_budget;
    ImageMetadataReader m_imageMetadataReader;
};
