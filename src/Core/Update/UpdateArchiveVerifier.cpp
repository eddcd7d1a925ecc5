#include "Core/Update/UpdateArchiveVerifier.h"

#include <QFile>

#include <memory>
#include <openssl/evp.h>

namespace {

using Kind = AppUpdateError::Kind;

bool ed25519Verifies(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(publicKey.constData()),
                                    size_t(publicKey.size())),
        &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char *>(message.constData()),
                            size_t(message.size()))
           == 1;
}

} // namespace

QByteArray UpdateArchiveVerifier::builtInPublicKey()
{
    QFile file(QStringLiteral(":/zorvath/update/update-public-key.bin"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::expected<void, AppUpdateError> UpdateArchiveVerifier::verify(const QString &filePath, qint64 expectedLength,
                                                                  const QByteArray &signatureBase64, const QByteArray &publicKey)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(AppUpdateError{Kind::SaveFailed, file.errorString()});
    if (file.size() != expectedLength)
        return std::unexpected(AppUpdateError{Kind::WrongLength, {}});
    if (signatureBase64.isEmpty())
        return std::unexpected(AppUpdateError{Kind::MissingSignature, {}});
    const auto signature = QByteArray::fromBase64Encoding(signatureBase64, QByteArray::AbortOnBase64DecodingErrors);
    if (!signature || publicKey.size() != 32 || !ed25519Verifies(publicKey, file.readAll(), *signature))
        return std::unexpected(AppUpdateError{Kind::BadSignature, {}});
    return {};
}
