/*
 * Supplies the skill-specific steps of a recommended-install run: the candidates from the shipped
 * catalog, the names already installed, and the bookkeeping for each installed skill.
 * loadRecommended fills the catalog path, the recommended items and the catalog revision; adopt
 * reads them, so it depends on loadRecommended having run.
 */
#include "Features/Skills/Services/RecommendedSkillBootstrapper.h"

#include "Features/Skills/Services/SkillCatalogService.h"
#include "Features/Skills/Services/SkillInstallStateStore.h"
#include "Features/Skills/Services/SkillTrustStore.h"
#include "Features/Skills/Services/SkillsParser.h"
#include "Localization/I18n.h"
#include "Platform/PhaseLog.h"

#include <QPointer>

RecommendedSkillBootstrapper::RecommendedSkillBootstrapper(RecommendedInstallOperations operations,
                                                           QObject *parent)
    : RecommendedInstallBootstrapper(kind, std::move(operations), parent)
{
}

namespace {

QString displayNameOf(const SkillCatalogItem &item)
{
    return I18n::skillDisplay(I18n::skillFields(item), I18n::currentLocaleIdentifier()).displayName;
}

} // namespace

// Static, so it can answer before a bootstrapper exists. A missing or unreadable catalog gives an
// empty list, not an error.
QCoro::Task<QStringList> RecommendedSkillBootstrapper::recommendedDisplayNames()
{
    const std::optional<QString> catalog = SkillCatalogService::workingCopy().bundledCatalogURL();
    if (!catalog)
        co_return {};
    const SkillCatalogService::CatalogResult items = co_await SkillCatalogService::parseCatalog(*catalog);
    QStringList names;
    if (items) {
        for (const SkillCatalogItem &item : *items) {
            if (item.isRecommended)
                names.append(displayNameOf(item));
        }
    }
    co_return names;
}

// No catalog, or one that cannot be read, gives nothing; a catalog that recommends no skill gives
// an empty list.
QCoro::Task<std::optional<QList<RecommendedInstallBootstrapper::Candidate>>> RecommendedSkillBootstrapper::loadRecommended()
{
    // Turns null if this object is destroyed while the catalog is being parsed, so the members are
    // not touched after that await.
    QPointer<RecommendedSkillBootstrapper> self(this);
    const std::optional<QString> catalog = SkillCatalogService::workingCopy().bundledCatalogURL();
    if (!catalog)
        co_return std::nullopt;
    const SkillCatalogService::CatalogResult items = co_await SkillCatalogService::parseCatalog(*catalog);
    if (!self || !items)
        co_return std::nullopt;
    m_catalog = *catalog;
    m_recommended.clear();
    QList<Candidate> recommended;
    for (const SkillCatalogItem &item : *items) {
        if (!item.isRecommended)
            continue;
        const SkillCatalogService::CommandResult command = SkillCatalogService::installCommand(item, m_catalog);
        // Both lists grow together, so a position means the same skill in each, as adopt needs.
        // When no install command can be built, the candidate is still listed, without one.
        m_recommended.append(item);
        recommended.append({item.name, displayNameOf(item), {item.name}, command ? std::optional(*command) : std::nullopt});
    }
    if (!recommended.isEmpty())
        m_catalogRevision = co_await SkillCatalogService::catalogRevision(m_catalog);
    co_return recommended;
}

// Skills are known by their exact name, the same text that loadRecommended puts into each
// candidate.
QSet<QString> RecommendedSkillBootstrapper::installedKeys(const std::optional<QString> &listing) const
{
    QSet<QString> names;
    for (const SkillInfo &skill : SkillsParser::parseSkillsList(listing).skills)
        names.insert(skill.name);
    return names;
}

QCoro::Task<> RecommendedSkillBootstrapper::adopt(qsizetype position, bool newlyInstalled)
{
    QPointer<RecommendedSkillBootstrapper> self(this);
    // A copy, because the item is used again after the await, when the list may be gone along with
    // the object.
    const SkillCatalogItem item = m_recommended.at(position);
    // A failed save is only logged; the install record below is still written.
    if (const auto marked = SkillTrustStore::mark(item.name); !marked)
        PhaseLog("Skills").warning(QStringLiteral("trusted_skill_save_failed"), {{QStringLiteral("error"), marked.error()}});
    // A skill that was already there gets the trust mark but no install record, as this run did
    // not install it.
    if (!newlyInstalled)
        co_return;
    const std::optional<QString> skillRevision = co_await SkillCatalogService::skillRevision(item, m_catalog);
    if (self)
        SkillInstallStateStore::record(item.name, skillRevision, m_catalogRevision, item.relativePath);
}
