#include "GatewayConnectionState.h"

#include <algorithm>
#include <cmath>

QString GatewayConnectionState::debugText() const
{
    switch (kind) {
    case Kind::disconnected:
        return QStringLiteral("disconnected");
    case Kind::connecting:
        return QStringLiteral("connecting");
    case Kind::connected:
        return QStringLiteral("connected");
    case Kind::reconnecting:
        return QStringLiteral("reconnecting(%1/%2)").arg(attempt).arg(maxAttempts);
    case Kind::recoveryExhausted:
        return QStringLiteral("recoveryExhausted(%1)").arg(attempt);
    }
    return {};
}

double GatewayReconnectPolicy::delayAfter(int attemptsMade) const
{
    return std::min(maximumDelay, std::pow(2.0, attemptsMade));
}
