#pragma once

#include <QString>

// How long a gateway access token must be, counted without the blanks
// around it: the wizard and the settings window hold every token to it.
struct GatewayAuthTokenRule
{
    static constexpr qsizetype minimumLength = 16;

    static bool isLongEnough(const QString &token) { return token.trimmed().size() >= minimumLength; }
    // Something was typed, but too little of it.
    static bool isTooShort(const QString &token) { return !token.trimmed().isEmpty() && !isLongEnough(token); }
};
