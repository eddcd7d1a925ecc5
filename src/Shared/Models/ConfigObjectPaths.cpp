/*
 * Checks, before a write, that the places to be edited hold objects or nothing. Each path is
 * walked down from the root, and the first obstacle becomes a WrongType error with its dotted key
 * as the detail.
 */
#include "Shared/Models/ConfigObjectPaths.h"

#include <QJsonValue>

namespace ConfigObjectPaths {

namespace {

std::optional<QString> nonObjectOn(const QJsonObject &root, const QStringList &path)
{
    QJsonObject object = root;
    for (qsizetype depth = 0; depth < path.size(); ++depth) {
        const QJsonValue value = object.value(path.at(depth));
        // Nothing is stored from here down, so nothing can be lost.
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        // The key ends at the obstacle: for channels, feishu, accounts with a string at feishu it
        // is "channels.feishu".
        if (!value.isObject())
            return path.mid(0, depth + 1).join(QLatin1Char('.'));
        object = value.toObject();
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> firstNonObject(const QJsonObject &root, const QList<QStringList> &paths)
{
    for (const QStringList &path : paths) {
        if (auto key = nonObjectOn(root, path))
            return key;
    }
    return std::nullopt;
}

std::expected<void, ConfigFileError> requireObjects(const QString &path, const QJsonObject &root,
                                                    const QList<QStringList> &paths)
{
    if (const auto key = firstNonObject(root, paths))
        return std::unexpected(ConfigFileError{ConfigFileError::Kind::WrongType, path, *key});
    return {};
}

} // namespace ConfigObjectPaths
