#pragma once

#include "Features/CatalogKit/Services/RecommendedInstallBootstrapper.h"

#include <QString>
#include <QStringList>

// Installs the catalog's recommended plugins once per home folder, from the
// catalog's working copy; a plugin the core cannot install is left out.
class RecommendedPluginBootstrapper : public RecommendedInstallBootstrapper
{
    Q_OBJECT

public:
    static inline const QString kind = QStringLiteral("Plugin");

    explicit RecommendedPluginBootstrapper(RecommendedInstallOperations operations, QObject *parent = nullptr);

    // The display names of the plugins a run would install, in catalog order,
    // for the question that asks before anything is installed.
    static QCoro::Task<QStringList> recommendedDisplayNames();

private:
    QCoro::Task<std::optional<QList<Candidate>>> loadRecommended() override;
    // Reads no member: the question and the run share it.
    static QCoro::Task<std::optional<QList<Candidate>>> loadCandidates();
    QSet<QString> installedKeys(const std::optional<QString> &listing) const override;
};
