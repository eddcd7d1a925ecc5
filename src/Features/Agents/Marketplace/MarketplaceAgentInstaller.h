#pragma once

#include "Features/Agents/Marketplace/MarketplaceAgent.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <expected>
#include <functional>

class DesignSystemManager;
class OrvaneService;

// Installs a catalogue entry as a sub-agent of the core: adds it through the
// CLI with the core's default model, names it in the configuration and writes
// its persona files; the design agent also gets the design reference library.
class MarketplaceAgentInstaller
{
public:
    // The id of the entry whose workspace receives the design reference library.
    static constexpr const char *designAgentId = "awesome-design-system";

    using DesignLibrary = std::function<DesignSystemManager *()>;
    // The installed agent id, or the CLI's words when the core did not add it.
    using Result = std::expected<QString, QString>;

    // Lower case, spaces as "-", only letters, numbers and "-" kept.
    static QString installedAgentId(const QString &entryId);
    static QString agentFolderPath(const QString &installedId);
    static QString workspacePath(const QString &installedId);
    static bool isInstalled(const MarketplaceAgent &agent);

    // Nothing is written when the core refuses the agent or makes no folder for it.
    static QCoro::Task<Result> install(MarketplaceAgent agent, OrvaneService *orvaneService,
                                       DesignLibrary designLibrary, QString localeId);

    static QString addCommand(const QString &installedId, const QString &model);
};
