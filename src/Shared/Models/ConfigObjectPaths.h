#pragma once

#include "Shared/Models/ConfigFileError.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <expected>
#include <optional>

// The objects a writer of the core's configuration edits in place: a value
// of another type at one of their keys would be replaced, and what the user
// kept there lost, so such a write is refused.
namespace ConfigObjectPaths {

// The dotted key ("channels.feishu.accounts") of the first value on one of
// `paths` that is there but no object; none when each is absent, null or an
// object. A path stops at its first absent key.
std::optional<QString> firstNonObject(const QJsonObject &root, const QList<QStringList> &paths);

// The refusal of a write to the file at `path` when firstNonObject finds one.
std::expected<void, ConfigFileError> requireObjects(const QString &path, const QJsonObject &root,
                                                    const QList<QStringList> &paths);

} // namespace ConfigObjectPaths
