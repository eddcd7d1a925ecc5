/*
 * Collects what the details panel shows about the selected agent, its open chat, its models and
 * the installed skills. Signals from the sources lead to refresh or refreshSkills, which refill
 * the list models and then emit changed or skillsChanged; changed in turn rebuilds the model
 * picker's options. The texts and figures are computed from the sources on each call. The
 * dashboard source is the switch for all of it: without it, getters return empty or placeholder
 * values and actions on the sources do nothing, so it is checked before the others are used.
 */
#include "Features/Dashboard/SessionDetails/SessionDetailsPanelModel.h"

#include "Core/Command/OrvaneService.h"
#include "Features/Chat/Composer/ComposerModelRules.h"
#include "Features/Chat/Composer/ModelPickerOptionListModel.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Agents/Core/SelectedAgentSettings.h"
#include "Features/Sessions/Navigation/ChatSessionNavigator.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Settings/Services/CoreModelTable.h"
#include "Features/Dashboard/SessionDetails/SessionActivityListModel.h"
#include "Features/Dashboard/SessionDetails/SessionSkillListModel.h"
#include "Features/Dashboard/Sidebar/SidebarAgentListModel.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Settings/ProviderModels/ViewModels/ModelSettingsViewModel.h"
#include "Features/Skills/ViewModels/SkillsViewModel.h"
#include "Localization/DurationFormat.h"
#include "Localization/I18n.h"
#include "Shared/Models/AgentOption.h"

#include <QDateTime>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace {

const QString noValue = QStringLiteral("—");
// The default model's value before the first model status was read.
const QString unreadModel = QStringLiteral("-");

// Uptimes beyond this do not occur; the cap keeps the conversion defined.
constexpr double maxSeconds = 1e15;

// Drops the fraction, so 59.9 becomes 59. Callers rule out values that are not a number first,
// because the cap would let them through to the conversion.
qint64 wholeSeconds(double seconds)
{
    return static_cast<qint64>(std::trunc(std::min(seconds, maxSeconds)));
}

} // namespace

SessionDetailsPanelModel::SessionDetailsPanelModel(const Sources &sources, QObject *parent)
    : QObject(parent)
    , m_sources(sources)
    , m_expanded(QSettings().value(QLatin1String(expandedKey), true).toBool())
    , m_agents(new SidebarAgentListModel(this))
    , m_activity(new SessionActivityListModel(this))
    , m_modelOptions(new ModelPickerOptionListModel(this))
    , m_skills(new SessionSkillListModel(this))
{
    // Connected before the refresh below, so that the first changed signal already fills the
    // picker's options.
    connect(this, &SessionDetailsPanelModel::changed, this, &SessionDetailsPanelModel::refreshModelOptions);
    connectSources();
    connectSkills();
    refresh();
}

SessionDetailsPanelModel::~SessionDetailsPanelModel() = default;

void SessionDetailsPanelModel::connectSources()
{
    // With a dashboard present, navigation, chat and models are used unchecked. Only the service
    // may still be null.
    if (!m_sources.dashboard)
        return;
    connect(m_sources.navigation, &SessionNavigationState::changed, this, &SessionDetailsPanelModel::refresh);
    connect(m_sources.chat, &ChatRuntimeState::chatMessagesByAgentChanged, this, &SessionDetailsPanelModel::refresh);
    ModelSettingsViewModel *models = m_sources.models->state();
    // Neither agents nor messages depend on the model overview, so changed is emitted without
    // refilling those lists. The picker's options still follow through the connection made in the
    // constructor.
    connect(models, &ModelSettingsViewModel::modelOverviewChanged, this, &SessionDetailsPanelModel::changed);
    connect(models, &ModelSettingsViewModel::availableModelsChanged, this, &SessionDetailsPanelModel::refreshModelOptions);
    if (OrvaneService *service = m_sources.service)
        connect(service, &OrvaneService::uptimeChanged, this, &SessionDetailsPanelModel::uptimeChanged);
}

// The skills methods get their source here, so a missing dashboard and a missing skills source
// look the same to them.
SkillsViewModel *SessionDetailsPanelModel::installedSkills() const
{
    return m_sources.dashboard ? m_sources.skills : nullptr;
}

void SessionDetailsPanelModel::refresh()
{
    if (m_sources.dashboard) {
        m_agents->setAgents(m_sources.navigation->availableAgents());
        m_activity->setMessages(m_sources.sessions->chatMessages());
    } else {
        m_agents->setAgents({});
        m_activity->setMessages({});
    }
    // Emitted after the lists are filled, so that listeners read the new rows.
    Q_EMIT changed();
}

void SessionDetailsPanelModel::connectSkills()
{
    if (SkillsViewModel *skills = installedSkills()) {
        connect(skills, &SkillsViewModel::skillsChanged, this, &SessionDetailsPanelModel::refreshSkills);
        connect(skills, &SkillsViewModel::skillCatalogChanged, this, &SessionDetailsPanelModel::refreshSkills);
        // The loading flag changes texts but no rows, so the signal is passed on without refilling
        // the list.
        connect(skills, &SkillsViewModel::isLoadingSkillsChanged, this, &SessionDetailsPanelModel::skillsChanged);
    }
    // Runs even without a source, which leaves the list empty and still announces it.
    refreshSkills();
}

void SessionDetailsPanelModel::refreshSkills()
{
    const SkillsViewModel *skills = installedSkills();
    if (skills)
        m_skills->setSkills(skills->skills(), skills->skillCatalog());
    else
        m_skills->setSkills({}, {});
    Q_EMIT skillsChanged();
}

// With 3 of 12 skills ready this gives "3/12". A total below 1 shows the dash instead of "0/0".
QString SessionDetailsPanelModel::skillsFigure() const
{
    const SkillsViewModel *skills = installedSkills();
    if (!skills || skills->skillsSummary().total < 1)
        return noValue;
    return QStringLiteral("%1/%2").arg(skills->skillsSummary().ready).arg(skills->skillsSummary().total);
}

// Only a first load that has found nothing yet counts: a reload keeps the list on screen.
bool SessionDetailsPanelModel::skillsLoading() const
{
    const SkillsViewModel *skills = installedSkills();
    return skills && skills->isLoadingSkills() && skills->skills().isEmpty();
}

// Never true during the first load, so the loading and empty states exclude each other.
bool SessionDetailsPanelModel::skillsEmpty() const
{
    return !skillsLoading() && m_skills->rowCount() == 0;
}

QString SessionDetailsPanelModel::skillsCountText() const
{
    if (skillsLoading())
        return I18n::t(QStringLiteral("dashboard.skills.loading"));
    const SkillsViewModel *skills = installedSkills();
    if (!skills || skills->skillsSummary().total < 1)
        return QString();
    return I18n::format(QStringLiteral("dashboard.skills.enabledCount"), std::nullopt,
                        {skills->skillsSummary().ready, skills->skillsSummary().total});
}

// Empty while the list already shows every skill. With 12 skills and 5 rows the text is given 12,
// the full number rather than the 7 left out.
QString SessionDetailsPanelModel::viewAllSkillsText() const
{
    const SkillsViewModel *skills = installedSkills();
    if (!skills || skills->skills().size() <= m_skills->rowCount())
        return QString();
    return I18n::format(QStringLiteral("dashboard.skills.viewAll"), std::nullopt, {int(skills->skills().size())});
}

void SessionDetailsPanelModel::setTab(PanelTab tab)
{
    if (m_tab == tab)
        return;
    m_tab = tab;
    Q_EMIT tabChanged();
}

// The choice is stored at once under the key the constructor reads, where a missing value counts
// as expanded.
void SessionDetailsPanelModel::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    QSettings().setValue(QLatin1String(expandedKey), expanded);
    Q_EMIT expandedChanged();
}

QString SessionDetailsPanelModel::selectedAgentId() const
{
    return m_sources.dashboard ? m_sources.navigation->selectedAgentId() : QString();
}

// Gives nothing when the selected id is not among the available agents. agentName then falls back
// to the id itself, and agentDescription to a general text.
std::optional<AgentOption> SessionDetailsPanelModel::currentAgent() const
{
    if (!m_sources.dashboard)
        return std::nullopt;
    const QString selected = selectedAgentId();
    for (const AgentOption &agent : m_sources.navigation->availableAgents()) {
        if (agent.id == selected)
            return agent;
    }
    return std::nullopt;
}

QString SessionDetailsPanelModel::agentName() const
{
    const auto agent = currentAgent();
    return agent ? agent->name : selectedAgentId();
}

QString SessionDetailsPanelModel::agentDescription() const
{
    const auto agent = currentAgent();
    if (agent && !agent->description.isEmpty())
        return agent->description;
    return I18n::t(QStringLiteral("dashboard.agent.fallbackDescription"));
}

QString SessionDetailsPanelModel::currentAgentModel() const
{
    const auto agent = currentAgent();
    return agent ? agent->model : QString();
}

QString SessionDetailsPanelModel::resolvedDefaultModel() const
{
    return m_sources.dashboard ? resolvedDefaultModel(m_sources.models->state()->modelOverview().defaultModel) : QString();
}

int SessionDetailsPanelModel::messageCount() const
{
    return m_sources.dashboard ? int(m_sources.sessions->chatMessages().size()) : 0;
}

std::optional<QUuid> SessionDetailsPanelModel::openSessionId() const
{
    if (!m_sources.dashboard)
        return std::nullopt;
    // The map is held in a local so that the iterator found in it stays valid until it is read.
    const auto selected = m_sources.navigation->selectedSessionIdByAgent();
    const auto found = selected.constFind(selectedAgentId());
    return found == selected.constEnd() ? std::nullopt : std::optional(*found);
}

// Shows the dash when no chat is open, when the agent's list does not hold the open chat, or when
// its creation date is invalid. The date is shown in local time.
QString SessionDetailsPanelModel::createdText() const
{
    const auto sessionId = openSessionId();
    if (!sessionId)
        return noValue;
    for (const ChatSessionMetadata &meta : m_sources.navigation->sessionsByAgent().value(selectedAgentId())) {
        if (meta.id == *sessionId && meta.createdAt.isValid())
            return meta.createdAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    }
    return noValue;
}

QString SessionDetailsPanelModel::sessionShortId() const
{
    const auto sessionId = openSessionId();
    return sessionId ? shortId(*sessionId) : noValue;
}

// Zero also stands for a missing service. Both uptime formatters treat it as having no uptime.
double SessionDetailsPanelModel::uptimeSeconds() const
{
    const OrvaneService *service = m_sources.dashboard ? m_sources.service : nullptr;
    return service ? service->uptime() : 0;
}

// Empties the selected agent's message list in the chat state but leaves the chat selected.
void SessionDetailsPanelModel::clearConversation()
{
    if (m_sources.dashboard)
        m_sources.chat->setMessages(selectedAgentId(), {});
}

void SessionDetailsPanelModel::selectAgent(const QString &agentId)
{
    if (m_sources.dashboard && agentId != selectedAgentId())
        m_sources.navigation->setSelectedAgentId(agentId);
}

void SessionDetailsPanelModel::editAgent()
{
    if (!m_sources.dashboard)
        return;
    m_sources.selectedAgent->load();
    // The settings open without waiting for the models. The callback is empty because the result
    // arrives through the model signals connected above.
    QCoro::connect(m_sources.models->loadModelsForSettings(), this, [] { });
    m_sources.dashboard->setAgentSettingsOpen(true);
}

void SessionDetailsPanelModel::refreshModelOptions()
{
    if (!m_sources.dashboard) {
        m_modelOptions->setOptions({});
        return;
    }
    // The entry for the default names the model it stands for, when that is known. Otherwise it
    // only says that the default is inherited.
    const QString resolvedDefault = resolvedDefaultModel();
    const QString defaultTitle = resolvedDefault.isEmpty()
                                     ? I18n::t(QStringLiteral("dashboard.model.defaultInherit"))
                                     : I18n::format(QStringLiteral("dashboard.model.defaultWithValue"), std::nullopt,
                                                    {resolvedDefault});
    m_modelOptions->setOptions(ComposerModelRules::agentPickerOptions(
        defaultTitle, currentAgentModel(), m_sources.models->state()->availableModelsForSettings()));
}

void SessionDetailsPanelModel::pickAgentModel(const QString &model)
{
    // Picking the model already in use is ignored, so the agent's settings are not updated for
    // nothing.
    if (m_sources.dashboard && model != currentAgentModel())
        m_sources.selectedAgent->updateModel(model);
}

void SessionDetailsPanelModel::loadMissingData()
{
    QCoro::connect(loadMissingModels(), this, [] { });
}

// Runs up to three loads one after another, each only if its data is missing. The panel or the
// dashboard may be gone after a wait, so both are checked before the next step touches the
// sources. The last load needs no check, since nothing follows it.
QCoro::Task<> SessionDetailsPanelModel::loadMissingModels()
{
    QPointer<SessionDetailsPanelModel> self(this);
    if (!m_sources.dashboard)
        co_return;
    if (m_sources.models->state()->availableModelsForSettings().isEmpty()) {
        auto load = m_sources.models->loadModelsForSettings();
        co_await std::move(load);
        if (!self || !m_sources.dashboard)
            co_return;
    }
    const QString defaultModel = m_sources.models->state()->modelOverview().defaultModel;
    // The dash means that no model status has been read yet, so it counts as missing just like an
    // empty name.
    if (defaultModel.isEmpty() || defaultModel == unreadModel) {
        auto load = m_sources.models->loadModels();
        co_await std::move(load);
        if (!self || !m_sources.dashboard)
            co_return;
    }
    if (SkillsViewModel *skills = m_sources.skills; skills && skills->skills().isEmpty()) {
        auto load = skills->loadSkillMarket(false);
        co_await std::move(load);
    }
}

void SessionDetailsPanelModel::showSkillsPage()
{
    if (m_sources.dashboard)
        m_sources.dashboard->selectTab(DashboardTab::Skills);
}

QString SessionDetailsPanelModel::formatUptimeCompact(double seconds)
{
    // Written as a negation so that a value that is not a number also gets the dash, as do zero
    // and negative values.
    if (!(seconds > 0))
        return noValue;
    return DurationFormat::largestUnit(wholeSeconds(seconds));
}

QString SessionDetailsPanelModel::formatUptime(double seconds)
{
    if (!(seconds > 0))
        return QStringLiteral("00:00:00");
    const qint64 whole = wholeSeconds(seconds);
    // 3725 seconds give 1 hour, 2 minutes and 5 seconds, shown as "01:02:05". Hours do not roll
    // over into days, so 90000 seconds show as "25:00:00".
    return QString::asprintf("%02lld:%02lld:%02lld", whole / 3600, (whole % 3600) / 60, whole % 60);
}

// Keeps the first 8 and last 4 characters around an ellipsis: 0a1b2c3d-0000-4000-8000-00000000beef
// becomes "0a1b2c3d…beef".
QString SessionDetailsPanelModel::shortId(const QUuid &id)
{
    const QString text = id.toString(QUuid::WithoutBraces).toLower();
    return text.left(8) + QChar(0x2026) + text.right(4);
}

QString SessionDetailsPanelModel::resolvedDefaultModel(const QString &defaultModel)
{
    if (defaultModel.isEmpty() || defaultModel == unreadModel)
        return {};
    // Keeps what follows the last slash, so "vendor/group/model" becomes "model". A name without a
    // slash is returned whole.
    return defaultModel.section(QLatin1Char('/'), -1);
}
