/*
 * Runs the installation of one catalogue entry and reports its progress to the page. installAgent
 * sets the state and starts a coroutine, which awaits the installer and then publishes either the
 * installed id or an error. The setters emit only on a real change.
 */
#include "Features/Agents/Marketplace/MarketplaceDetailViewModel.h"

#include "Core/Command/OrvaneService.h"
#include "Features/Agents/Marketplace/MarketplaceColor.h"
#include "Localization/I18n.h"

MarketplaceDetailViewModel::MarketplaceDetailViewModel(MarketplaceAgent agent, OrvaneService *orvaneService,
                                                       MarketplaceAgentInstaller::DesignLibrary designLibrary,
                                                       QObject *parent)
    : QObject(parent)
    , m_agent(std::move(agent))
    , m_orvaneService(orvaneService)
    , m_designLibrary(std::move(designLibrary))
{
}

MarketplaceAgentDisplay MarketplaceDetailViewModel::shown() const
{
    return m_agent.display(I18n::currentLocaleIdentifier());
}

QColor MarketplaceDetailViewModel::color() const
{
    return MarketplaceColor::fromText(m_agent.color);
}

void MarketplaceDetailViewModel::setShowContent(bool show)
{
    if (m_showContent == show)
        return;
    m_showContent = show;
    Q_EMIT showContentChanged();
}

void MarketplaceDetailViewModel::setProgress(bool installing, bool installed)
{
    // Both flags share one signal, so they are set together and observers do not see a
    // half-updated pair.
    if (m_isInstalling == installing && m_isInstalled == installed)
        return;
    m_isInstalling = installing;
    m_isInstalled = installed;
    Q_EMIT progressChanged();
}

void MarketplaceDetailViewModel::checkInstalled()
{
    setProgress(m_isInstalling, MarketplaceAgentInstaller::isInstalled(m_agent));
}

void MarketplaceDetailViewModel::clearInstallError()
{
    if (!m_installError)
        return;
    m_installError.reset();
    Q_EMIT installErrorChanged();
}

void MarketplaceDetailViewModel::installAgent()
{
    // Ignores a second press during a run, a repeat after success, and a service that is already
    // gone.
    if (m_isInstalling || m_isInstalled || !m_orvaneService)
        return;
    clearInstallError();
    setProgress(true, false);
    Q_EMIT dismissDisabledChange(true);
    // Replaces the task of an earlier failed attempt; the guard above ensures that no run is still
    // marked as active.
    m_running.emplace(runInstallation());
}

QCoro::Task<void> MarketplaceDetailViewModel::runInstallation()
{
    // The page's object can be deleted while the installer is awaited, so members may be touched
    // after the await only once this guard has been tested.
    QPointer<MarketplaceDetailViewModel> self(this);
    auto task = MarketplaceAgentInstaller::install(m_agent, m_orvaneService, m_designLibrary,
                                                   I18n::currentLocaleIdentifier());
    const MarketplaceAgentInstaller::Result result = co_await task;
    if (!self)
        co_return;
    setProgress(false, result.has_value());
    // Released on success and failure alike, and before installed, so the owner can close the page
    // again by the time it hears of the result.
    Q_EMIT dismissDisabledChange(false);
    if (!result) {
        m_installError = result.error();
        Q_EMIT installErrorChanged();
        co_return;
    }
    Q_EMIT installed(*result);
}
