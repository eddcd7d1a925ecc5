#pragma once

#include "Features/CatalogKit/Services/RecommendedInstallBootstrapper.h"

#include <QString>

// Installs the catalog's recommended plugins once per home folder, from the
// catalog's working copy; a plugin the core cannot install is left out.
class RecommendedPluginBootstrapper : public RecommendedInstallBootstrapper
{
    Q_OBJECT

public:
    static inline const QString kind = QStringLiteral("Plugin");

    explicit RecommendedPluginBootstrapper(RecommendedInstallOperations operations, QObject *parent = nullptr);

private:
    QCoro::Task<std::optional<QList<Candidate>>> loadRecommended() override;
    QSet<QString> installedKeys(const std::optional<QString> &listing) const override;
};
