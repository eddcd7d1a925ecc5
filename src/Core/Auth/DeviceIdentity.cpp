/*
 * Supplies the device's Ed25519 identity and signs payloads with it. The device id is the SHA-256
 * of the raw public key, and both keys travel as PEM text inside a JSON file. A stored file is
 * used only after it has been decoded and its private key, public key and id have been shown to
 * match; otherwise a new identity is generated. Whether that new one is written depends on what is
 * at the path: a link, an unreadable file or a file that could not be moved aside is left in
 * place, and the identity then lives only in memory.
 */
#include "DeviceIdentity.h"

#include "Platform/AtomicJsonFile.h"
#include "Platform/Ed25519.h"
#include "Platform/HomeDirectory.h"
#include "Platform/JsonFieldReaders.h"
#include "Platform/PhaseLog.h"
#include "Platform/PrivateFiles.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <limits>

namespace DeviceIdentityStore {

namespace {

const PhaseLog &identityPhases()
{
    static const PhaseLog log("DeviceIdentity");
    return log;
}

const QLoggingCategory &identityLog()
{
    return identityPhases().category();
}

// These fixed DER heads are put in front of the raw key when encoding and compared byte for byte
// when decoding, so changing one makes the identities already stored unreadable. They are 12 and
// 16 bytes long, which with a 32-byte key gives 44 and 48 bytes.
const QByteArray ed25519SpkiPrefix = QByteArray::fromHex("302a300506032b6570032100");
const QByteArray ed25519Pkcs8PrivatePrefix = QByteArray::fromHex("302e020100300506032b657004220420");
constexpr int rawKeyLength = Ed25519::keyLength;
// Signed and verified only inside the process, to prove the two keys belong together.
const QByteArray selfCheckText = QByteArrayLiteral("zorvath device identity self-check.");
// sizeof counts the terminating zero of the literal, hence the minus one.
static_assert(sizeof("zorvath device identity self-check.") - 1 == 35);

QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString beginBoundary(const QString &label)
{
    return QStringLiteral("-----BEGIN %1-----").arg(label);
}

QString endBoundary(const QString &label)
{
    return QStringLiteral("-----END %1-----").arg(label);
}

QString pemEncode(const QString &label, const QByteArray &der)
{
    const QByteArray body = der.toBase64();
    QString pem = beginBoundary(label) + QLatin1Char('\n');
    // Base64 text is cut into lines of 64 characters. The 44-byte public key becomes 60 characters
    // and the 48-byte private key exactly 64, so each fills one line, and the loop adds no empty
    // line after a full one.
    for (qsizetype offset = 0; offset < body.size(); offset += 64)
        pem += QString::fromLatin1(body.mid(offset, 64)) + QLatin1Char('\n');
    return pem + endBoundary(label) + QLatin1Char('\n');
}

std::optional<QByteArray> pemDecode(const QString &pem, const QString &expectedLabel)
{
    const QString begin = beginBoundary(expectedLabel);
    const qsizetype beginAt = pem.indexOf(begin);
    const qsizetype endAt = pem.indexOf(endBoundary(expectedLabel));
    // Also refuses an end marker that comes before or overlaps the begin marker, for which the
    // length taken below would be negative. An empty body passes here and is refused by the length
    // checks of the callers.
    if (beginAt < 0 || endAt < 0 || beginAt + begin.size() > endAt)
        return std::nullopt;
    const QString inner = pem.mid(beginAt + begin.size(), endAt - beginAt - begin.size());
    // Only line feeds are taken out. A carriage return or a space left in the body makes the
    // strict decoding fail.
    const QString joined = inner.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QString());
    auto decoded = QByteArray::fromBase64Encoding(joined.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // toLatin1 would turn characters outside Latin-1 into '?', which the strict decoder refuses anyway.
    if (!decoded || joined.size() != joined.toLatin1().size())
        return std::nullopt;
    return *decoded;
}

std::optional<QByteArray> privateSigningKey(const QString &pem)
{
    const auto der = pemDecode(pem, QStringLiteral("PRIVATE KEY"));
    // Accepts just the form that generate() writes: the fixed head followed by the key, with
    // nothing after it. The exact length is what makes taking the rightmost bytes correct.
    if (!der || der->size() != ed25519Pkcs8PrivatePrefix.size() + rawKeyLength
        || !der->startsWith(ed25519Pkcs8PrivatePrefix))
        return std::nullopt;
    return der->right(rawKeyLength);
}

// Proves that the three stored values belong together. A signature made with the private key must
// verify with the public key, and the id must be the hash of that public key, so a file with one
// key or the id swapped is not accepted.
bool keypairSelfCheck(const DeviceIdentity &identity)
{
    const auto seed = privateSigningKey(identity.privateKeyPem);
    if (!seed)
        return false;
    const auto publicKey = rawPublicKeyBytes(identity.publicKeyPem);
    if (!publicKey)
        return false;
    const auto signature = Ed25519::sign(*seed, selfCheckText);
    if (!signature || !Ed25519::verify(*publicKey, selfCheckText, *signature))
        return false;
    // A plain text comparison: the id has to be in the lowercase hex that toHex() produces.
    return sha256Hex(*publicKey) == identity.deviceId;
}

// Checks only the shape of the file: the fields, their types and the version's range. Whether the
// PEM texts hold usable keys is left to keypairSelfCheck().
std::optional<DeviceIdentity> decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto version = JsonFieldReaders::integerValue(object.value(QLatin1String("version")));
    const auto createdAtMs = JsonFieldReaders::integerValue(object.value(QLatin1String("createdAtMs")));
    const QJsonValue deviceId = object.value(QLatin1String("deviceId"));
    const QJsonValue publicKeyPem = object.value(QLatin1String("publicKeyPem"));
    const QJsonValue privateKeyPem = object.value(QLatin1String("privateKeyPem"));
    if (!version || !createdAtMs || !deviceId.isString() || !publicKeyPem.isString() || !privateKeyPem.isString())
        return std::nullopt;
    // Must come before the narrowing to int below, which could turn an oversized version into a
    // different number.
    if (*version < std::numeric_limits<int>::min() || *version > std::numeric_limits<int>::max())
        return std::nullopt;
    return DeviceIdentity{int(*version), deviceId.toString(), publicKeyPem.toString(), privateKeyPem.toString(),
                          *createdAtMs};
}

std::optional<DeviceIdentity> generate()
{
    const std::optional<Ed25519::KeyPair> key = Ed25519::generate();
    if (!key)
        return std::nullopt;
    const QByteArray &publicKey = key->publicKey;
    const QByteArray &seed = key->seed;
    DeviceIdentity identity;
    identity.version = 1;
    identity.publicKeyPem = pemEncode(QStringLiteral("PUBLIC KEY"), ed25519SpkiPrefix + publicKey);
    identity.privateKeyPem = pemEncode(QStringLiteral("PRIVATE KEY"), ed25519Pkcs8PrivatePrefix + seed);
    // Hashes the raw key, not its DER form, because keypairSelfCheck() hashes what
    // rawPublicKeyBytes() returns. Hashing anything else here would make the stored identity fail
    // its check on the next load and be replaced.
    identity.deviceId = sha256Hex(publicKey);
    identity.createdAtMs = QDateTime::currentMSecsSinceEpoch();
    return identity;
}

// The folder holds a private key and tokens: nobody else may even list it.
// A folder the user linked elsewhere keeps its own permissions.
void ensureOwnerOnlyFolder(const QString &folder)
{
    if (PrivateFiles::ensureFolder(folder) && !PrivateFiles::isSymbolicLink(folder))
        (void)PrivateFiles::restrictToOwner(folder);
}

bool write(const DeviceIdentity &identity, const QString &path)
{
    // The folder is closed to others before the private key is written into it.
    ensureOwnerOnlyFolder(QFileInfo(path).absolutePath());
    QJsonObject object;
    object.insert(QLatin1String("version"), identity.version);
    object.insert(QLatin1String("deviceId"), identity.deviceId);
    object.insert(QLatin1String("publicKeyPem"), identity.publicKeyPem);
    object.insert(QLatin1String("privateKeyPem"), identity.privateKeyPem);
    object.insert(QLatin1String("createdAtMs"), identity.createdAtMs);
    const auto written = AtomicJsonFile::write(path, object, AtomicJsonFile::Mode::OwnerOnly);
    if (!written)
        identityPhases().critical(QStringLiteral("identity_write_failed"), {{QStringLiteral("error"), written.error()}});
    return written.has_value();
}

// Moves a file that cannot serve as the identity out of the way before a new
// one is written over it. Returns false when it stays where it is.
bool keepAsBackup(const QString &path, const char *reason)
{
    QString backup = path + QStringLiteral(".bak");
    // An earlier backup is never overwritten: the first becomes device.json.bak, a later one gets
    // a dash and the current milliseconds appended. QFile::rename() also refuses an existing
    // target, so a name clash ends as a failed backup.
    if (QFileInfo::exists(backup))
        backup += QLatin1Char('-') + QString::number(QDateTime::currentMSecsSinceEpoch());
    if (!QFile::rename(path, backup)) {
        identityPhases().warning(QStringLiteral("identity_backup_failed"),
                                 {{QStringLiteral("reason"), QLatin1String(reason)}, {QStringLiteral("path"), path}});
        return false;
    }
    identityPhases().warning(QStringLiteral("identity_replaced"),
                             {{QStringLiteral("reason"), QLatin1String(reason)}, {QStringLiteral("backup"), backup}});
    return true;
}

// The file's bytes, or nothing when it exists but cannot be read (permissions, I/O).
std::optional<QByteArray> readIdentityFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll() returns the bytes it got even when reading broke off. Without this check a partly
    // read file would look undecodable, and loadOrCreate() would move a good identity aside.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// Why the stored identity cannot be used, or null when it can.
const char *problemWith(const QByteArray &bytes, DeviceIdentity &identity)
{
    // The output parameter is set only on success, so the caller's identity stays as it was when a
    // reason is returned. The reasons are string literals, valid for the whole run, and go into
    // the log as they are.
    const auto decoded = decode(bytes);
    if (!decoded)
        return "undecodable";
    if (!keypairSelfCheck(*decoded))
        return "self_check_failed";
    identity = *decoded;
    return nullptr;
}

DeviceIdentity createIdentity(const QString &path, bool store)
{
    auto identity = generate();
    // Failure is not visible in the return type: the caller gets a default-constructed identity,
    // and only the log tells why.
    if (!identity) {
        identityPhases().critical(QStringLiteral("identity_generate_failed"));
        return {};
    }
    // The result of the write is not needed here: a failed write is already logged, and the
    // identity still serves this run, though the next load will not find it.
    if (store)
        write(*identity, path);
    // Only the first 12 of the id's 64 hex digits are logged.
    qCInfo(identityLog()).noquote() << QStringLiteral("Generated new device identity: %1…").arg(identity->deviceId.left(12));
    return *identity;
}

} // namespace

QString identityPath()
{
    return HomeDirectory::orvaneFilePath(QStringLiteral("identity/device.json"));
}

QString base64Url(const QByteArray &bytes)
{
    // Without padding, a 64-byte signature takes 86 characters instead of 88.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QByteArray> rawPublicKeyBytes(const QString &pem)
{
    const auto der = pemDecode(pem, QStringLiteral("PUBLIC KEY"));
    if (!der)
        return std::nullopt;
    // Two forms are accepted: the fixed head plus the key, 44 bytes in all, or the bare 32-byte
    // key between the PEM markers. Any other length or head gives nothing. The private key has no
    // such bare form.
    if (der->size() == ed25519SpkiPrefix.size() + rawKeyLength && der->startsWith(ed25519SpkiPrefix))
        return der->right(rawKeyLength);
    if (der->size() == rawKeyLength)
        return *der;
    return std::nullopt;
}

std::optional<QString> sign(const QString &payload, const DeviceIdentity &identity)
{
    // The private key is decoded from its PEM text on each call, and the payload is signed as
    // UTF-8, so a verifier must use those same bytes.
    const auto seed = privateSigningKey(identity.privateKeyPem);
    if (!seed) {
        qCCritical(identityLog()) << "sign: failed to load private key or encode payload";
        return std::nullopt;
    }
    const auto signature = Ed25519::sign(*seed, payload.toUtf8());
    if (!signature) {
        qCCritical(identityLog()).noquote() << QStringLiteral("sign: ed25519 sign threw: %1").arg(QStringLiteral("EVP_DigestSign failed"));
        return std::nullopt;
    }
    return base64Url(*signature);
}

// Nothing is cached: each call goes back to the file, and where the identity is not stored, each
// call generates a different one. A caller that needs one identity throughout must hold on to the
// returned value. The link test comes before the existence test because QFileInfo::exists()
// follows links and reports a dangling one as absent, which would lead to the storing branch.
DeviceIdentity loadOrCreate()
{
    const QString path = identityPath();
    // A key read from or written through a planted link would not be ours alone.
    if (PrivateFiles::isSymbolicLink(path)) {
        identityPhases().critical(QStringLiteral("identity_refused"), {{QStringLiteral("reason"), QStringLiteral("symbolic_link")},
                                                                      {QStringLiteral("path"), path},
                                                                      {QStringLiteral("identity"), QStringLiteral("this_run_only")}});
        return createIdentity(path, false);
    }
    if (!QFileInfo::exists(path))
        return createIdentity(path, true);
    const std::optional<QByteArray> bytes = readIdentityFile(path);
    if (!bytes) {
        // It may still hold the pairing: a later launch that can read it gets it back.
        identityPhases().warning(QStringLiteral("identity_unreadable"),
                                 {{QStringLiteral("path"), path}, {QStringLiteral("identity"), QStringLiteral("this_run_only")}});
        return createIdentity(path, false);
    }
    DeviceIdentity stored;
    // The result of keepAsBackup() decides whether the new identity is stored. If the old file
    // could not be moved, it is not written over, and the new identity lasts only for this run.
    if (const char *problem = problemWith(*bytes, stored))
        return createIdentity(path, keepAsBackup(path, problem));
    // A private key left readable by others (an older copy, a restore) is closed off.
    ensureOwnerOnlyFolder(QFileInfo(path).absolutePath());
    (void)PrivateFiles::restrictToOwner(path);
    return stored;
}

} // namespace DeviceIdentityStore
