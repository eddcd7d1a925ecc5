#pragma once

#include <QString>

// Whether the output of a "config get … --json" shows the wanted value.
class SafeGatewayConfigVerification
{
public:
    static bool isExpectedDeferralTimeout(const QString &output);
    static bool isExpectedDMScope(const QString &output);
};
