#pragma once

#include <QByteArray>
#include <QJsonObject>

// The JSON text of the batch files: keys sorted, and every "/" in a string
// written as "\/" as the batch files have always been written.
namespace ImageReviewJsonText {

// One line of manifest.jsonl or results.jsonl, without its line feed.
QByteArray compactLine(const QJsonObject &object);
// batch.json.
QByteArray pretty(const QJsonObject &object);

} // namespace ImageReviewJsonText
