#pragma once

#include <QString>

// Gateway access tokens: 32 letters and digits from the system's secure
// random source, each drawn uniformly.
class GatewayTokenGenerator
{
public:
    static constexpr int length = 32;
    static QString generate();
};
