#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// One role's device token as the gateway issued it.
struct StoredDeviceAuthToken
{
    QString token;
    QStringList scopes;
    qint64 updatedAtMs = 0;

    bool operator==(const StoredDeviceAuthToken &) const = default;
};

// Device tokens granted by the gateway, one per role, in
// ~/.orvane/identity/device-auth.json. Every operation reads the file afresh.
class DeviceAuthTokenStore
{
public:
    struct Root
    {
        int version = 1;
        QString deviceId;
        QMap<QString, StoredDeviceAuthToken> tokens;

        bool operator==(const Root &) const = default;
    };

    DeviceAuthTokenStore();

    void saveToken(const QString &deviceId, const QString &role, const QString &token, const QStringList &scopes);
    void clearToken(const QString &deviceId, const QString &role);

    QString url() const { return m_url; }

private:
    struct Loaded
    {
        std::optional<Root> root; // every token that decodes, or nothing without a usable header
        bool damaged = false;     // the file exists and something in it did not decode
    };

    Loaded load() const;
    // A token file reached through a symbolic link is neither read nor written.
    bool refusesLink(const char *operation) const;
    void writeAtomic(const Root &root) const;

    QString m_url;
};
