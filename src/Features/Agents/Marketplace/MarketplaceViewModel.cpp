/*
 * Holds the state of the catalogue page and creates its parts on demand. The list models, the
 * detail object and the design library are children of this object, and the catalogue source is
 * called only when one of the methods needs it. While a detail object installs, its signals set
 * isRecruiting, which blocks opening or closing a detail. A finished installation calls the
 * owner's callback and then raises the refresh counter.
 */
#include "Features/Agents/Marketplace/MarketplaceViewModel.h"

#include "Core/Command/OrvaneService.h"
#include "Features/Agents/Marketplace/DesignSystemManager.h"
#include "Features/Agents/Marketplace/MarketplaceCatalog.h"

#include <utility>

MarketplaceViewModel::MarketplaceViewModel(OrvaneService *orvaneService, CatalogSource catalog,
                                           AgentsChanged agentsChanged, QObject *parent)
    : QObject(parent)
    , m_orvaneService(orvaneService)
    , m_catalog(std::move(catalog))
    , m_agentsChanged(std::move(agentsChanged))
{
}

// Captures the catalogue by reference, so it must outlive this object.
MarketplaceViewModel::MarketplaceViewModel(OrvaneService *orvaneService, const MarketplaceCatalog &catalog,
                                           AgentsChanged agentsChanged, QObject *parent)
    : MarketplaceViewModel(
          orvaneService, [&catalog]() -> const MarketplaceCatalog & { return catalog; }, std::move(agentsChanged), parent)
{
}

MarketplaceViewModel::~MarketplaceViewModel() = default;

MarketplaceAgentListModel *MarketplaceViewModel::agents()
{
    if (!m_agents)
        m_agents = new MarketplaceAgentListModel(m_catalog().agents(), this);
    return m_agents;
}

MarketplaceDivisionListModel *MarketplaceViewModel::sections()
{
    if (!m_sections)
        m_sections = new MarketplaceDivisionListModel(m_catalog(), this);
    return m_sections;
}

void MarketplaceViewModel::setSearchText(const QString &text)
{
    // Without a sections model the current text counts as empty, so setting an empty text neither
    // creates the model nor reads the catalogue.
    if (text == searchText())
        return;
    sections()->setSearchText(text);
    Q_EMIT searchTextChanged();
}

void MarketplaceViewModel::presentDetail(const QString &agentId)
{
    if (m_isRecruiting)
        return;
    // An unknown id leaves the open detail as it is.
    const std::optional<MarketplaceAgent> agent = m_catalog().agent(agentId);
    if (!agent)
        return;
    // The installation may outlive this object: it asks for the library through a guard.
    const auto library = [self = QPointer(this)]() -> DesignSystemManager * {
        return self ? self->designLibrary() : nullptr;
    };
    // Must come before the connections, because it sets m_detail to the new object.
    replaceDetail(new MarketplaceDetailViewModel(*agent, m_orvaneService, library, this));
    connect(m_detail, &MarketplaceDetailViewModel::dismissDisabledChange, this, &MarketplaceViewModel::setIsRecruiting);
    connect(m_detail, &MarketplaceDetailViewModel::installed, this, &MarketplaceViewModel::finishInstallation);
}

void MarketplaceViewModel::closeDetail()
{
    if (m_isRecruiting || !m_detail)
        return;
    replaceDetail(nullptr);
}

// The page showing the old detail lets go of it before it is deleted.
void MarketplaceViewModel::replaceDetail(MarketplaceDetailViewModel *detail)
{
    // The member changes before the signal, so listeners reading detail or selectedAgentId get the
    // new state. Deletion is deferred to the event loop, which lets a call coming from the old
    // detail finish.
    MarketplaceDetailViewModel *previous = std::exchange(m_detail, detail);
    Q_EMIT selectionChanged();
    if (previous)
        previous->deleteLater();
}

bool MarketplaceViewModel::isInstalled(const QString &agentId) const
{
    const std::optional<MarketplaceAgent> agent = m_catalog().agent(agentId);
    // An id that is not in the catalogue counts as not installed.
    return agent && MarketplaceAgentInstaller::isInstalled(*agent);
}

DesignSystemManager *MarketplaceViewModel::designLibrary()
{
    if (!m_designLibrary)
        m_designLibrary = new DesignSystemManager(this);
    return m_designLibrary;
}

void MarketplaceViewModel::setIsRecruiting(bool recruiting)
{
    if (m_isRecruiting == recruiting)
        return;
    m_isRecruiting = recruiting;
    Q_EMIT isRecruitingChanged();
}

void MarketplaceViewModel::finishInstallation()
{
    // The callback may be empty, and calling an empty std::function throws.
    if (m_agentsChanged)
        m_agentsChanged();
    // Raised after the callback, so cards repeat their test once the agent lists have been told.
    // Only the change matters, not the value.
    ++m_installRefreshID;
    Q_EMIT installRefreshIDChanged();
}
