#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// One entry of the Node.js distribution's release index.
struct NodeVersion
{
    QString version; // such as "v24.18.0"
    bool lts = false;

    // The whole index, or none when it is not an array of entries that each
    // have a string "version" and a boolean or string "lts".
    static std::optional<QList<NodeVersion>> decodeIndex(const QByteArray &json);
    bool operator==(const NodeVersion &) const = default;
};
