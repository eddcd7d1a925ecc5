#pragma once

#include "Features/Settings/ProviderModels/Models/ProviderPreset.h"

#include <QList>
#include <QString>

#include <optional>

// The provider presets: the user's copy in ~/.orvane, else the ones shipped
// among the app's resources.
class ProviderPresetManager
{
public:
    static constexpr const char *bundledResourcePath = ":/presets/providers_preset.json";

    ProviderPresetManager();
    explicit ProviderPresetManager(QString localPath, QString bundledPath = QString::fromLatin1(bundledResourcePath));

    // The local copy when it reads and decodes, else the shipped presets, else none.
    QList<ProviderPreset> loadPresets() const;

    static std::optional<QList<ProviderPreset>> decode(const QByteArray &json);

private:
    static std::optional<QList<ProviderPreset>> readFile(const QString &path);

    QString m_localPath;
    QString m_bundledPath;
};
