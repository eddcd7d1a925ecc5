/*
 * Builds a token character by character, using rejection sampling so that the remainder step adds
 * no bias.
 */
#include "Features/Installation/GatewayTokenGenerator.h"

#include <QRandomGenerator>
#include <limits>

namespace {
constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// Leaves out the terminating zero, which gives 62.
constexpr quint32 alphabetSize = sizeof(alphabet) - 1;
// Draws at or above this bound are redrawn, so no letter is favoured.
constexpr quint32 unbiasedBound = std::numeric_limits<quint32>::max() - std::numeric_limits<quint32>::max() % alphabetSize;

QChar drawCharacter()
{
    quint32 draw = 0;
    do {
        draw = QRandomGenerator::system()->generate();
    } while (draw >= unbiasedBound);
    // Accepted draws run from 0 to 4294967291, a whole multiple of 62 values, so each remainder is
    // equally likely.
    return QLatin1Char(alphabet[draw % alphabetSize]);
}
}

QString GatewayTokenGenerator::generate()
{
    QString token;
    token.reserve(length);
    for (int i = 0; i < length; ++i)
        token.append(drawCharacter());
    return token;
}
