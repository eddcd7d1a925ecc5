#pragma once

#include "Platform/GatewayOwnership.h"
#include "Platform/PortHolder.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// Who holds a gateway port, read off the main thread, and whether it is ours:
// asked just before the token or the device's signed connect goes out.
namespace GatewayListenerCheck {

// Who listens on a port (user, process, environment); called on a worker thread.
using Reader = std::function<std::optional<PortHolder>(int port)>;
// The kernel's tables, the reader outside tests.
std::optional<PortHolder> holderFromKernel(int port);

QCoro::Task<GatewayOwnership::Verdict> verdict(int port, Reader reader = &holderFromKernel);

} // namespace GatewayListenerCheck
