#pragma once

#include <QCoro/QCoroTask>

#include <chrono>

// Whether a program listens on a port of this machine, told by connecting to
// it on the loopback addresses: no shell and no process scan, and a port
// nobody listens on refuses at once. The task has ended when it is returned
// unless the handshake hangs.
namespace LoopbackPort {

QCoro::Task<bool> isListening(int port, std::chrono::milliseconds timeout = std::chrono::seconds(2));

} // namespace LoopbackPort
