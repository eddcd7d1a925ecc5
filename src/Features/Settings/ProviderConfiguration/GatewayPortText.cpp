/*
 * Reads the text with the strict signed 64-bit parser and narrows to int only after the range
 * check.
 */
#include "Features/Settings/ProviderConfiguration/GatewayPortText.h"

#include "Features/Settings/ProviderConfiguration/SignedIntegerText.h"

std::optional<int> gatewayPortFromText(const QString &text)
{
    const std::optional<qint64> number = signedIntegerFromText(text);
    if (!number || *number < 1 || *number > 65535)
        return std::nullopt;
    return int(*number);
}
