#pragma once

#include "Shared/Models/ProviderPreset.h"

#include <QByteArray>
#include <QDateTime>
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
    // shipped presets, else none. The local copy is read again whenever its
    // size or time of change differ from the last read.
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
    std::expected<QList<ProviderPreset>, QString> readLocal() const;

    // The last decoded read of a file, with what its metadata said then.
    struct DecodedFile
    {
        QDateTime modified;
        QDateTime changed;
        qint64 size = -1;
        QList<ProviderPreset> presets;
    };

    QString m_localPath;
    QString m_bundledPath;
    // Several views ask for the presets while one screen is built: each
    // decode of the file costs about as much as the screen's own work on it.
    mutable std::optional<DecodedFile> m_localRead;
    mutable std::optional<QList<ProviderPreset>> m_bundled;
};
