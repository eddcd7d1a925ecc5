#pragma once

#include <QString>

#include <optional>

// The gateway port as typed in the settings form: an optional sign and ASCII
// digits, nothing else, within 1…65535. None for anything else.
std::optional<int> gatewayPortFromText(const QString &text);
