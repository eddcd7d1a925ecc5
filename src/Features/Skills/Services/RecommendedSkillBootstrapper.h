#pragma once

#include "Features/CatalogKit/Services/RecommendedInstallBootstrapper.h"
#include "Features/Skills/Models/SkillCatalogItem.h"

#include <QString>
#include <QStringList>

#include <optional>

// Installs the shipped catalog's recommended skills once per home folder;
// marks each installed one trusted and records the revision it installed.
class RecommendedSkillBootstrapper : public RecommendedInstallBootstrapper
{
    Q_OBJECT

public:
    static inline const QString kind = QStringLiteral("Skill");

    explicit RecommendedSkillBootstrapper(RecommendedInstallOperations operations, QObject *parent = nullptr);

    // The display names of the skills a run would install, in catalog order,
    // for the question that asks before anything is installed.
    static QCoro::Task<QStringList> recommendedDisplayNames();

private:
    QCoro::Task<std::optional<QList<Candidate>>> loadRecommended() override;
    QSet<QString> installedKeys(const std::optional<QString> &listing) const override;
    QCoro::Task<> adopt(qsizetype position, bool newlyInstalled) override;

    // The run's catalog, its recommended items and its revision.
    QString m_catalog;
    QList<SkillCatalogItem> m_recommended;
    std::optional<QString> m_catalogRevision;
};
