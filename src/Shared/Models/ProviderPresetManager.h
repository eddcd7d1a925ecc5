#pragma once

#include "Shared/Models/ProviderPreset.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

// The provider presets: the user's copy in ~/.orvane, kept in step with the
// ones shipped among the app's resources each time a manager is made.
class ProviderPresetManager
{
public:
    static constexpr const char *bundledResourcePath = ":/presets/providers_preset.json";

    // Synchronizes the local copy with the shipped presets.
    ProviderPresetManager();
    explicit ProviderPresetManager(QString localPath, QString bundledPath = QString::fromLatin1(bundledResourcePath));
    virtual ~ProviderPresetManager() = default;

    // The local copy when it reads and decodes (also when empty), else the
    // shipped presets, else none. Read afresh on every call.
    virtual QList<ProviderPreset> loadPresets() const;
    // Opens the local copy with the desktop's default application, if it exists.
    virtual void openPresetFile() const;
    virtual std::optional<ProviderPreset> findProviderByBaseUrl(const QString &baseUrl) const;
    // Exact, case-sensitive match.
    virtual std::optional<ProviderPreset> findProvider(const QString &key) const;

    QString localPath() const { return m_localPath; }

    // Every key is required with its own JSON type; extra keys are ignored.
    static std::expected<QList<ProviderPreset>, QString> decode(const QByteArray &json);
    // Pretty-printed, keys sorted, every field written.
    static QByteArray encode(const QList<ProviderPreset> &presets);

private:
    void syncWithBundle() const;
    std::optional<QList<ProviderPreset>> loadFromBundle() const;
    void replaceLocalWithBundle(const QList<ProviderPreset> &bundled) const;

    QString m_localPath;
    QString m_bundledPath;
};
