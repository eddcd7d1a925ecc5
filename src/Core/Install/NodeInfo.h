#pragma once

#include <QString>
#include <optional>

// The Node.js runtime the environment probe found.
struct NodeInfo
{
    QString version; // as printed, such as "v24.18.0"
    QString path;

    // Every "v" removed, then the first dot-separated number: v24.18.0 gives 24.
    std::optional<int> majorVersion() const;
    bool operator==(const NodeInfo &) const = default;
};
