/*
 * Parses reply text into its top-level object. Broken JSON returns the parser's own message, while
 * valid JSON of another shape, such as "[1]", gets past the parser and fails the object test.
 */
#include "Features/Collab/Models/CommanderReplyJson.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace CommanderReplyJson {

std::expected<QJsonObject, QString> object(const QString &jsonText)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(jsonText.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::unexpected(error.errorString());
    if (!document.isObject())
        return std::unexpected(QStringLiteral("not a JSON object"));
    return document.object();
}

} // namespace CommanderReplyJson
