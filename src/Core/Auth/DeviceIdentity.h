#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The device's Ed25519 key pair as kept in ~/.orvane/identity/device.json.
// The gateway knows the device by `deviceId`, the SHA-256 of the raw public key.
struct DeviceIdentity
{
    int version = 1;
    QString deviceId;
    QString publicKeyPem;
    QString privateKeyPem;
    qint64 createdAtMs = 0;

    bool operator==(const DeviceIdentity &) const = default;
};

// Stateless operations on the device identity and its file.
namespace DeviceIdentityStore {

// Loads the stored identity, or makes and stores a new one when the file is
// missing or fails its checks. An existing file that is replaced is kept as a
// backup first, so a pairing is never lost silently; one that cannot be read
// is left in place and this run uses a new identity held only in memory, as
// does one whose file is a symbolic link (never read, written or chmod-ed).
DeviceIdentity loadOrCreate();

// The Ed25519 signature of the payload's UTF-8 bytes as base64url without
// padding (86 characters), or nothing when the key cannot be used.
std::optional<QString> sign(const QString &payload, const DeviceIdentity &identity);

// The 32 raw public-key bytes from a "PUBLIC KEY" PEM holding either a
// SubjectPublicKeyInfo or a bare key.
std::optional<QByteArray> rawPublicKeyBytes(const QString &pem);

QString identityPath();

// RFC 4648 section 5 without "=".
QString base64Url(const QByteArray &bytes);

} // namespace DeviceIdentityStore
