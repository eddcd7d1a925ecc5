#pragma once

#include <QByteArray>

// Checks an Ed25519 signature with OpenSSL directly, independent of the app's
// own signing code.
bool opensslVerifiesEd25519(const QByteArray &rawPublicKey, const QByteArray &message, const QByteArray &signature);
