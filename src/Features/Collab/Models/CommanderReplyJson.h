#pragma once

#include <QJsonObject>
#include <QString>

#include <expected>

// The JSON object of a commander reply, once it has been cut out of the text.
namespace CommanderReplyJson {

// The text's top-level object; an array, a scalar or broken JSON is an error.
std::expected<QJsonObject, QString> object(const QString &jsonText);

} // namespace CommanderReplyJson
