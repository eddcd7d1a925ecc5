/*
 * Forwards signing, verifying and key making to functions looked up in the crypto module. One that
 * cannot be resolved counts as a failure, so verify() then answers false.
 */
#include "Platform/Ed25519.h"

#include "Platform/LazyModule.h"

namespace Ed25519 {

std::optional<QByteArray> sign(const QByteArray &seed, const QByteArray &message)
{
    // The type must match the exported function by hand, as its C name carries no argument types.
    const auto function = LazyModule::resolveAs<SignFunction>(moduleName, signSymbol);
    QByteArray signature;
    if (!function || !function(seed, message, &signature))
        return std::nullopt;
    return signature;
}

bool verify(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature)
{
    const auto function = LazyModule::resolveAs<VerifyFunction>(moduleName, verifySymbol);
    return function && function(publicKey, message, signature);
}

std::optional<KeyPair> generate()
{
    const auto function = LazyModule::resolveAs<GenerateFunction>(moduleName, generateSymbol);
    KeyPair pair;
    if (!function || !function(&pair.publicKey, &pair.seed))
        return std::nullopt;
    return pair;
}

} // namespace Ed25519
