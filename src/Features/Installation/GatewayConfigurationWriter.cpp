/*
 * Puts the wizard's gateway settings into a JSON configuration file. Saving reads what is there,
 * moves an unusable file aside, lays the fixed keys and the token over the rest, and writes the
 * result back.
 */
#include "Features/Installation/GatewayConfigurationWriter.h"

#include "Platform/AtomicJsonFile.h"

#include <QDir>
#include <QFileInfo>

namespace {
constexpr qint64 idleResetMinutes = 5256000; // ten years: sessions never reset by themselves

// A missing key or a value of another type gives an empty object, so once a caller inserts the
// result back, a string under that key is replaced.
QJsonObject objectAt(const QJsonObject &parent, const QString &key)
{
    return parent.value(key).toObject();
}
}

QJsonObject GatewayConfigurationWriter::merged(QJsonObject configuration, const QString &token)
{
    QJsonObject gateway = objectAt(configuration, QStringLiteral("gateway"));
    QJsonObject auth = objectAt(gateway, QStringLiteral("auth"));
    // Nested objects are copies, so the innermost is changed first and each level is inserted back
    // into its parent; a skipped insert would lose the edit.
    auth.insert(QStringLiteral("token"), token);
    gateway.insert(QStringLiteral("auth"), auth);
    gateway.insert(QStringLiteral("mode"), QStringLiteral("local"));
    QJsonObject reload = objectAt(gateway, QStringLiteral("reload"));
    reload.insert(QStringLiteral("deferralTimeoutMs"), 0);
    gateway.insert(QStringLiteral("reload"), reload);
    configuration.insert(QStringLiteral("gateway"), gateway);

    QJsonObject session = objectAt(configuration, QStringLiteral("session"));
    session.insert(QStringLiteral("dmScope"), QStringLiteral("per-channel-peer"));
    QJsonObject reset = objectAt(session, QStringLiteral("reset"));
    // Only the mode decides: a reset with 60 idle minutes but no mode gets both values set anew.
    if (!reset.contains(QStringLiteral("mode"))) {
        reset.insert(QStringLiteral("mode"), QStringLiteral("idle"));
        reset.insert(QStringLiteral("idleMinutes"), idleResetMinutes);
    }
    session.insert(QStringLiteral("reset"), reset);
    configuration.insert(QStringLiteral("session"), session);

    QJsonObject tools = objectAt(configuration, QStringLiteral("tools"));
    tools.insert(QStringLiteral("profile"), QStringLiteral("full"));
    configuration.insert(QStringLiteral("tools"), tools);
    return configuration;
}

std::expected<GatewayConfigurationWriter::Saved, QString> GatewayConfigurationWriter::save(const QString &path,
                                                                                           const QString &token)
{
    // A folder that cannot be made is reported by the write below.
    QDir().mkpath(QFileInfo(path).absolutePath());

    Saved saved;
    QJsonObject configuration;
    const AtomicJsonFile::ReadResult existing = AtomicJsonFile::read(path);
    if (existing.ok() && existing.document.isObject()) {
        configuration = existing.object();
    } else if (existing.status != AtomicJsonFile::ReadStatus::Missing) {
        // A missing file needs no move and starts from an empty object; other unusable content
        // must be out of the way before the write replaces it.
        const auto moved = AtomicJsonFile::moveAside(path);
        if (!moved)
            return std::unexpected(moved.error());
        saved.movedAsidePath = *moved;
    }

    const auto written = AtomicJsonFile::write(path, merged(configuration, token), AtomicJsonFile::Mode::OwnerOnly);
    if (!written)
        return std::unexpected(written.error());
    return saved;
}
