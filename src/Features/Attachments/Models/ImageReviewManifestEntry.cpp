/*
 * Turns one image's manifest entry into a JSON object and back, with the same keys in both
 * directions. Reading gives either a complete entry or an error text, never a half-filled entry.
 * The struct's default status does not stand in for a missing key.
 */
#include "Features/Attachments/Models/ImageReviewManifestEntry.h"

#include "Platform/JsonFieldReaders.h"

QJsonObject ImageReviewManifestEntry::toJson() const
{
    return {
        {QStringLiteral("batchId"), batchId},
        {QStringLiteral("byteSize"), byteSize},
        {QStringLiteral("cachedPath"), cachedPath},
        {QStringLiteral("chunkIndex"), chunkIndex},
        {QStringLiteral("fileName"), fileName},
        {QStringLiteral("originalPath"), originalPath},
        {QStringLiteral("person"), person},
        {QStringLiteral("relativePath"), relativePath},
        {QStringLiteral("sha256"), sha256},
        {QStringLiteral("status"), status},
    };
}

std::expected<ImageReviewManifestEntry, QString> ImageReviewManifestEntry::fromJson(const QJsonObject &object)
{
    using namespace JsonFieldReaders;
    const auto batchId = requiredString(object, "batchId");
    const auto originalPath = requiredString(object, "originalPath");
    const auto cachedPath = requiredString(object, "cachedPath");
    const auto relativePath = requiredString(object, "relativePath");
    const auto fileName = requiredString(object, "fileName");
    const auto person = requiredString(object, "person");
    const auto sha256 = requiredString(object, "sha256");
    const auto byteSize = JsonFieldReaders::requiredInteger(object, "byteSize");
    const auto chunkIndex = JsonFieldReaders::requiredInteger(object, "chunkIndex");
    const auto status = requiredString(object, "status");
    // Has to come before the dereferences below, and a newly read field must be added to this list
    // as well.
    if (const auto error = firstError(batchId, originalPath, cachedPath, relativePath, fileName, person, sha256,
                                      byteSize, chunkIndex, status))
        return std::unexpected(*error);
    // Matched to the members by position. The first seven are all strings, so two of them in the
    // wrong order would compile and quietly swap, for instance, the original and the cached path.
    return ImageReviewManifestEntry{*batchId, *originalPath, *cachedPath, *relativePath, *fileName, *person,
                                    *sha256,  *byteSize,     int(*chunkIndex), *status};
}
