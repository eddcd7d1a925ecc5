/*
 * Signs, verifies and makes Ed25519 keys with OpenSSL behind C-named entry points, which
 * Ed25519.cpp looks up by name. The calls share no state of their own: each builds its OpenSSL
 * objects anew, and the smart pointers free them on every return. Failure is a plain false, and
 * the out parameters are written only on success.
 */
#include "Platform/Ed25519.h"

#include <openssl/evp.h>

#include <memory>

namespace {

using PKeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

} // namespace

extern "C" Q_DECL_EXPORT bool zorvathEd25519Sign(const QByteArray &seed, const QByteArray &message, QByteArray *signature)
{
    // OpenSSL takes a raw Ed25519 key only at 32 bytes, so a seed of another length gives a null
    // key and false below.
    PKeyPtr key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                             reinterpret_cast<const unsigned char *>(seed.constData()), size_t(seed.size())),
                &EVP_PKEY_free);
    MdCtxPtr ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // No digest is named because Ed25519 does its own hashing; OpenSSL refuses a separate one.
    if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    QByteArray made(Ed25519::signatureLength, Qt::Uninitialized);
    // Goes in as the room available, 64 bytes, and comes out as the bytes written.
    size_t length = size_t(made.size());
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(made.data()), &length,
                       reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()))
            != 1
        || length != size_t(Ed25519::signatureLength))
        return false;
    *signature = made;
    return true;
}

extern "C" Q_DECL_EXPORT bool zorvathEd25519Verify(const QByteArray &publicKey, const QByteArray &message,
                                                   const QByteArray &signature)
{
    PKeyPtr key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                            reinterpret_cast<const unsigned char *>(publicKey.constData()),
                                            size_t(publicKey.size())),
                &EVP_PKEY_free);
    MdCtxPtr ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only exactly 1 means a match. A mismatch gives 0 and other errors may give a negative value,
    // which a plain truth test would take for success.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char *>(message.constData()),
                            size_t(message.size()))
           == 1;
}

extern "C" Q_DECL_EXPORT bool zorvathEd25519Generate(QByteArray *publicKey, QByteArray *seed)
{
    PKeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free);
    if (!key)
        return false;
    QByteArray madePublic(Ed25519::keyLength, Qt::Uninitialized);
    QByteArray madeSeed(Ed25519::keyLength, Qt::Uninitialized);
    size_t publicLength = Ed25519::keyLength;
    size_t seedLength = Ed25519::keyLength;
    // The raw private key is the 32-byte seed, the same form zorvathEd25519Sign takes back.
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char *>(madePublic.data()), &publicLength) != 1
        || EVP_PKEY_get_raw_private_key(key.get(), reinterpret_cast<unsigned char *>(madeSeed.data()), &seedLength) != 1
        || publicLength != size_t(Ed25519::keyLength) || seedLength != size_t(Ed25519::keyLength))
        return false;
    *publicKey = madePublic;
    *seed = madeSeed;
    return true;
}
