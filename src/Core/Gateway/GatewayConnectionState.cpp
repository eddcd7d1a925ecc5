/*
 * Doubles the back-off per attempt up to a cap: by default 0 to 5 attempts give 1, 2, 4, 8, 16 and
 * 16 seconds.
 */
#include "GatewayConnectionState.h"

#include <algorithm>
#include <cmath>

double GatewayReconnectPolicy::delayAfter(int attemptsMade) const
{
    return std::min(maximumDelay, std::pow(2.0, attemptsMade));
}
