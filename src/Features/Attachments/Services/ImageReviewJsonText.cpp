#include "Features/Attachments/Services/ImageReviewJsonText.h"

#include <QJsonDocument>

namespace {

// Outside strings JSON has no "/", so every one of them is inside a string.
QByteArray escapingSlashes(QByteArray text)
{
    return text.replace("/", "\\/");
}

} // namespace

namespace ImageReviewJsonText {

QByteArray compactLine(const QJsonObject &object)
{
    return escapingSlashes(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QByteArray pretty(const QJsonObject &object)
{
    return escapingSlashes(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

} // namespace ImageReviewJsonText
