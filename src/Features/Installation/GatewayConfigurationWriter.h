#pragma once

#include <QJsonObject>
#include <QString>
#include <expected>
#include <optional>

// Merges the wizard's first gateway settings into the core's configuration
// file, keeping every other key the file holds.
class GatewayConfigurationWriter
{
public:
    struct Saved
    {
        // Where an existing file that could not be merged into was moved.
        std::optional<QString> movedAsidePath;
    };

    // The configuration with the wizard's keys set; a "session.reset" that
    // already names a mode is kept as it is.
    static QJsonObject merged(QJsonObject configuration, const QString &token);

    // Reads the file fresh, merges and writes it atomically, readable by the
    // owner only. A file that cannot be read or holds no JSON object is moved
    // aside first, so the user's text survives; when it cannot be moved,
    // nothing is written.
    static std::expected<Saved, QString> save(const QString &path, const QString &token);
};
