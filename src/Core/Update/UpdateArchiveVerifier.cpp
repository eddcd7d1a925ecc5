/*
 * Accepts an archive only if its size and then its signature match what the caller passes in, and
 * gives the first failed check as an error kind.
 */
#include "Core/Update/UpdateArchiveVerifier.h"

#include "Platform/Ed25519.h"

#include <QFile>

namespace {

using Kind = AppUpdateError::Kind;

} // namespace

// Gives an empty array if the resource cannot be opened; verify then refuses it by its length.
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
    // Compared before the file is read into memory.
    if (file.size() != expectedLength)
        return std::unexpected(AppUpdateError{Kind::WrongLength, {}});
    if (signatureBase64.isEmpty())
        return std::unexpected(AppUpdateError{Kind::MissingSignature, {}});
    // Strict decoding: a stray character gives BadSignature instead of being skipped.
    const auto signature = QByteArray::fromBase64Encoding(signatureBase64, QByteArray::AbortOnBase64DecodingErrors);
    if (!signature || publicKey.size() != Ed25519::keyLength || !Ed25519::verify(publicKey, file.readAll(), *signature))
        return std::unexpected(AppUpdateError{Kind::BadSignature, {}});
    return {};
}
