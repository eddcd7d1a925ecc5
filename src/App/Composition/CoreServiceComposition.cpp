/*
 * Gives the core service the functions it needs from higher layers: the bundled runtime's
 * requirement and installer, the translator for repair reports and the gateway token check. They
 * are handed over as callbacks, so the service does not depend on those layers. It also offers a
 * free function that runs a core command.
 */
#include "App/Composition/CoreServiceComposition.h"

#include "Core/Command/CommandExecutor.h"
#include "Core/Command/ForceRepairReport.h"
#include "Core/Command/NodeRuntimeHooks.h"
#include "Core/Command/OrvaneService.h"
#include "Core/Gateway/GatewayTokenCheck.h"
#include "Core/Install/NodeInstaller.h"
#include "Core/Install/OrvaneCoreManifest.h"
#include "Localization/I18n.h"

#include <QVariantList>

namespace {
// Gives nothing when the manifest cannot be loaded or names no requirement. It is passed as a
// function, so the manifest is read when the hook is called, not at wiring time.
std::optional<NodeRuntimeRequirementCheck> bundledNodeRequirement()
{
    const auto manifest = OrvaneCoreManifest::loadBundled();
    const auto requirement = manifest ? manifest->nodeRuntimeRequirement() : std::nullopt;
    if (!requirement)
        return std::nullopt;
    // The requirement is copied into the callback because the local one ends with this function.
    return NodeRuntimeRequirementCheck{requirement->displayText, [requirement = *requirement](const std::optional<QString> &version) {
                                           return requirement.isSatisfied(version);
                                       }};
}

QCoro::Task<std::expected<void, QString>> installBundledNode(QPointer<CommandExecutor> commandExecutor)
{
    // The installer lives in the coroutine's frame, so it stays valid until the install ends. An
    // error is reduced to its localised text, the only form the hook's result can carry.
    NodeInstaller installer(commandExecutor);
    const auto result = co_await installer.installBundledNode();
    if (!result)
        co_return std::unexpected(result.error().localizedDescription());
    co_return {};
}
}

void connectServiceToProvisioning(OrvaneService *service, CommandExecutor *commandExecutor)
{
    NodeRuntimeHooks hooks;
    hooks.requirement = &bundledNodeRequirement;
    hooks.installBundledNode = [commandExecutor = QPointer<CommandExecutor>(commandExecutor)] {
        return installBundledNode(commandExecutor);
    };
    service->setNodeRuntimeHooks(std::move(hooks));
    ForceRepairReport::setTranslator([](const QString &key, const QStringList &arguments) {
        // I18n::format is given variants, so each string argument is wrapped, keeping its
        // position.
        QVariantList values;
        for (const QString &argument : arguments)
            values.append(argument);
        return I18n::format(key, std::nullopt, values);
    });
    // A gateway of this user and home on the port is ours only when it also takes our token.
    service->setTokenCheck([](int port, QString token) { return GatewayTokenCheck::acceptsToken(port, std::move(token)); });
}

QCoro::Task<ShellResult> runCoreCommand(QPointer<OrvaneService> service, QString command, double timeoutSeconds)
{
    // The pointer is passed on untested; CoreCommandOperations::run decides what a missing service
    // means.
    return CoreCommandOperations::run(std::move(service), std::move(command), timeoutSeconds);
}
