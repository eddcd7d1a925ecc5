#pragma once

#include <QString>
#include <expected>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

// What the gateway start and the force repair need of provisioning: the core
// manifest's Node requirement and the installer of the bundled Node. The app
// fills these in from the provisioning layer, which sits above this one.
struct NodeRuntimeRequirementCheck
{
    QString displayText;
    std::function<bool(const std::optional<QString> &version)> isSatisfied;
};

struct NodeRuntimeHooks
{
    // None when the manifest is missing, undecodable or names no requirement.
    std::function<std::optional<NodeRuntimeRequirementCheck>()> requirement;
    // Installs the Node archive shipped with the app into ~/.orvane/node.
    std::function<QCoro::Task<std::expected<void, QString>>()> installBundledNode;
};

inline constexpr const char *bundledNodeVersion = "v24.18.0";
