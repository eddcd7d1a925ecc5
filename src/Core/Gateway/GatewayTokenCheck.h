#pragma once

#include "GatewayListenerCheck.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

// Whether the gateway listening on a loopback port is one this app's token
// opens: a gateway of another user, or an older one with another token,
// answers /health like ours but refuses the token at the handshake.
namespace GatewayTokenCheck {

// True on a hello or on a rejection of anything but the token, false when
// the gateway refuses the token or the listener is not ours (then the token
// is never sent), nothing when it does not say in time. The connect carries
// the token only, no device, and the link is closed at once.
QCoro::Task<std::optional<bool>> acceptsToken(int port, QString token,
                                              std::chrono::milliseconds timeout = std::chrono::seconds(3),
                                              GatewayListenerCheck::Reader listenerReader = &GatewayListenerCheck::holderFromKernel);

} // namespace GatewayTokenCheck
