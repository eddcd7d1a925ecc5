/*
 * Verifies one signature with OpenSSL's one-shot EVP calls, from a public key given as raw bytes.
 */
#include "Ed25519Check.h"

#include <openssl/evp.h>

bool opensslVerifiesEd25519(const QByteArray &rawPublicKey, const QByteArray &message, const QByteArray &signature)
{
    EVP_PKEY *key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                reinterpret_cast<const unsigned char *>(rawPublicKey.constData()),
                                                size_t(rawPublicKey.size()));
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    // The chain stops at the first failure, so a key OpenSSL rejects gives false before it is
    // used. The digest stays null because Ed25519 does its own hashing.
    const bool ok = key && context && EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key) == 1
                    && EVP_DigestVerify(context, reinterpret_cast<const unsigned char *>(signature.constData()),
                                        size_t(signature.size()),
                                        reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()))
                           == 1;
    // Both calls accept null, so a failed allocation needs no branch.
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    return ok;
}
