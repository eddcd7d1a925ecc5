/*
 * Prepares JSON text for display and turns byte counts into short labels. Text that cannot be
 * rewritten faithfully passes through unchanged.
 */
#include "Features/FileEditor/Models/FileEditorFormat.h"

#include "Features/FileEditor/Models/JsonFidelity.h"

#include <QFileInfo>
#include <QJsonDocument>

namespace FileEditorFormat {

QString prettyJSON(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || document.isNull())
        return text;
    // Parsing alone is not enough: QJsonDocument would, for example, merge duplicate keys without
    // an error, so the original bytes are scanned as well.
    if (!JsonFidelity::survivesRewrite(bytes))
        return text;
    return QString::fromUtf8(document.toJson(QJsonDocument::Indented));
}

QString sizeLabel(quint64 bytes)
{
    constexpr quint64 kibibyte = 1024;
    constexpr quint64 mebibyte = 1024 * 1024;
    if (bytes < kibibyte)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < mebibyte)
        return QString::asprintf("%.1f KB", double(bytes) / double(kibibyte));
    // 1536 bytes gives "1.5 KB"; from 1048576 bytes on the unit is MB, with no larger one.
    return QString::asprintf("%.1f MB", double(bytes) / double(mebibyte));
}

QString fileSizeString(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return sizeLabel(quint64(info.size()));
}

} // namespace FileEditorFormat
