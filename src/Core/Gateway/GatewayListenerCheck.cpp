/*
 * Runs the port lookup on a worker thread and turns its answer into an ownership verdict, so the
 * awaiting caller is not blocked while the reader works.
 */
#include "GatewayListenerCheck.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace GatewayListenerCheck {

std::optional<PortHolder> holderFromKernel(int port)
{
    return PortHolder::ofListeningPort(port);
}

QCoro::Task<GatewayOwnership::Verdict> verdict(int port, Reader reader)
{
    QFuture<std::optional<PortHolder>> lookup = QtConcurrent::run(std::move(reader), port);
    const std::optional<PortHolder> holder = co_await lookup;
    co_return GatewayOwnership::of(holder);
}

} // namespace GatewayListenerCheck
