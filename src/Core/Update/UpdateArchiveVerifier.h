#pragma once

#include "Core/Update/AppUpdateError.h"

#include <QByteArray>
#include <QString>
#include <expected>

// Checks a downloaded update archive against its feed item: the exact
// length, then an Ed25519 signature (base64) over the whole file with the
// app's public key. Reads the whole file; run it on a worker.
class UpdateArchiveVerifier
{
public:
    // The public key built into the app (32 raw bytes).
    static QByteArray builtInPublicKey();

    static std::expected<void, AppUpdateError> verify(const QString &filePath, qint64 expectedLength,
                                                      const QByteArray &signatureBase64, const QByteArray &publicKey);
};
