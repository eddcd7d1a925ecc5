#pragma once

#include <QByteArray>

#include <optional>

// Ed25519 keys and signatures, made by OpenSSL in a module loaded with the
// first one asked for: until then the crypto library is not loaded. A module
// that cannot be loaded makes no key or signature and verifies nothing.
namespace Ed25519 {

inline constexpr int keyLength = 32;
inline constexpr int signatureLength = 64;

struct KeyPair
{
    QByteArray publicKey;
    // The 32-byte private seed.
    QByteArray seed;
};

std::optional<QByteArray> sign(const QByteArray &seed, const QByteArray &message);
bool verify(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature);
std::optional<KeyPair> generate();

using SignFunction = bool (*)(const QByteArray &seed, const QByteArray &message, QByteArray *signature);
using VerifyFunction = bool (*)(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature);
using GenerateFunction = bool (*)(QByteArray *publicKey, QByteArray *seed);
inline constexpr char moduleName[] = "zorvath_crypto";
inline constexpr char signSymbol[] = "zorvathEd25519Sign";
inline constexpr char verifySymbol[] = "zorvathEd25519Verify";
inline constexpr char generateSymbol[] = "zorvathEd25519Generate";

} // namespace Ed25519
