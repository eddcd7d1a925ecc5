/*
 * Holds the skill catalog and the installed skills, and changes them by running shell commands.
 * Loading reads the catalog from its working copy, syncing it first when needed, and then lists
 * the installed skills. Install, upgrade and remove follow one path: build the command, mark the
 * work busy, run it, look for a sentinel in the output, update the stored records and list again.
 * m_listings orders listings against such changes. The methods are coroutines, so after each wait
 * they check that the object still exists before using its members.
 */
#include "Features/Skills/ViewModels/SkillsViewModel.h"

#include "Features/CatalogKit/ViewModels/NotifyingAssign.h"
#include "Features/Skills/Services/SkillCatalogService.h"
#include "Features/Skills/Services/SkillTrustStore.h"
#include "Features/Skills/Services/SkillsParser.h"
#include "Localization/I18n.h"

#include <QCoro/QCoroSignal>
#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace {

constexpr double skillListTimeout = 30;
constexpr double skillSyncTimeout = 120;
constexpr double skillInstallTimeout = 180;
constexpr double skillRemoveTimeout = 120;

QString skillText(const char *key)
{
    return I18n::t(QString::fromLatin1(key));
}

QString skillFormatted(const char *key, const QVariantList &arguments)
{
    return I18n::format(QString::fromLatin1(key), std::nullopt, arguments);
}

bool skillOutputHolds(const ShellResult &result, const QString &sentinel)
{
    // Success is judged by the output alone; a result without output counts as a failure.
    return result.output && result.output->contains(sentinel);
}

// The output for a failure text, or "unknown error" when there is none.
QString skillFailureDetail(const ShellResult &result)
{
    const QString trimmed = result.output.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? skillText("common.error.unknown") : trimmed;
}

// Ready before missing; then by name, ignoring case.
void sortForDisplay(QList<SkillInfo> &skills)
{
    QCollator collator(I18n::currentLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The sort is stable, so names the collator holds equal, such as "Alpha" and "alpha", keep the
    // order of the listing.
    std::stable_sort(skills.begin(), skills.end(), [&collator](const SkillInfo &a, const SkillInfo &b) {
        if (a.status != b.status)
            return a.status == SkillStatus::Ready;
        return collator.compare(a.name, b.name) < 0;
    });
}

// The name the skills page shows for a catalog skill, else its name.
QString catalogSkillDisplayName(const SkillCatalogItem &item)
{
    const QString shown = I18n::skillDisplay(I18n::skillFields(item), I18n::currentLocaleIdentifier()).displayName.trimmed();
    return shown.isEmpty() ? item.name : shown;
}

// A skills command line that echoes its sentinel only on success, colours stripped.
QString sentinelLine(const QString &command, const QString &sentinel)
{
    // For a command c and sentinel S the line starts with (c 2>&1 && echo S). The parentheses put
    // the command's output and the echo through the same colour filter, and 2>&1 brings error text
    // into the output that skillFailureDetail shows.
    return QStringLiteral("(") + command + QStringLiteral(" 2>&1 && echo ") + sentinel + QStringLiteral(")")
           + SkillsViewModel::colourFilter;
}

} // namespace

SkillsViewModel::SkillsViewModel(CoreCommandOperations operations, QObject *parent)
    : QObject(parent)
    , m_commands(std::move(operations))
{
}

void SkillsViewModel::setLoadingSkillCatalog(bool loading)
{
    assignNotifying(this, m_isLoadingSkillCatalog, loading, &SkillsViewModel::isLoadingSkillCatalogChanged);
}

void SkillsViewModel::setSkillCatalogError(const std::optional<QString> &error)
{
    assignNotifying(this, m_skillCatalogError, error, &SkillsViewModel::skillCatalogErrorChanged);
}

void SkillsViewModel::publishInstallStates()
{
    m_skillInstallStates = SkillInstallStateStore::load();
    Q_EMIT skillInstallStatesChanged();
}

// Starts the load without waiting for it; the coroutine guards itself against the model's
// destruction.
void SkillsViewModel::startLoadSkillMarket(bool forceSync)
{
    loadSkillMarket(forceSync);
}

// Lists the installed skills until m_listings accepts a result. A change to the skills may overlap
// the command and make its output out of date, so each round takes a new ticket and asks for a
// verdict when the command ends.
QCoro::Task<> SkillsViewModel::loadSkills()
{
    QPointer<SkillsViewModel> self(this);
    m_isLoadingSkills = true;
    Q_EMIT isLoadingSkillsChanged();
    using Verdict = InstalledListingOrder::Verdict;
    InstalledListingOrder::Ticket ticket;
    ShellResult result;
    // Starting from ListAgain makes the loop run at least once.
    for (Verdict verdict = Verdict::ListAgain; verdict != Verdict::Show;) {
        ticket = m_listings.listingStarted();
        result = co_await m_commands.run(QStringLiteral("orvane skills list 2>&1") + colourFilter, skillListTimeout);
        if (!self)
            co_return;
        verdict = m_listings.listingEnded(ticket);
        // The result is dropped and the loading flag left set, because the listing that replaced
        // this one clears it.
        if (verdict == Verdict::Superseded)
            co_return;
        if (verdict == Verdict::ListAfterChanges) {
            // Waits until the running changes are over, then goes round again with a new ticket.
            co_await qCoro(&m_listings, &InstalledListingOrder::changesEnded);
            if (!self)
                co_return;
        }
    }
    publishSkills(result);
    // publishSkills emits skillsChanged, and a handler may start another listing there. The
    // loading flag then belongs to that one and must stay set.
    if (!m_listings.isLatest(ticket))
        co_return;
    m_isLoadingSkills = false;
    Q_EMIT isLoadingSkillsChanged();
}

// Changes gather in m_unsavedTrust until a write succeeds. If saving A as trusted fails and B is
// changed later, the second write carries both; a later change to A replaces the earlier one.
void SkillsViewModel::changeTrust(const QString &name, bool trusted)
{
    m_unsavedTrust.insert(name, trusted);
    if (const auto written = SkillTrustStore::change(m_unsavedTrust); !written) {
        Q_EMIT trustSaveFailed(written.error());
        return;
    }
    m_unsavedTrust.clear();
    Q_EMIT trustSaved();
}

void SkillsViewModel::publishSkills(const ShellResult &listed)
{
    SkillsParser::Listing parsed = SkillsParser::parseSkillsList(listed.output);
    // Unsaved changes are laid over the stored set, so a failed write does not hide the user's
    // latest choice from the list.
    const QSet<QString> trusted = SkillTrustStore::withChanges(SkillTrustStore::load(), m_unsavedTrust);
    for (SkillInfo &skill : parsed.skills) {
        // A trusted skill is shown under the trusted source, but a bundled one keeps its own, on
        // which canRemoveSkill relies. reportedSource is left alone, since removeSkill needs it to
        // tell where the skill lives.
        if (trusted.contains(skill.name) && skill.source != bundledSource) {
            skill.id = QUuid::createUuid();
            skill.source = trustedSource;
        }
    }
    sortForDisplay(parsed.skills);
    m_skills = parsed.skills;
    Q_EMIT skillsChanged();
    m_skillsSummary = parsed.summary;
}

QCoro::Task<> SkillsViewModel::loadSkillMarket(bool forceSync)
{
    QPointer<SkillsViewModel> self(this);
    // With the catalog already loaded and no sync or new read asked for, only the install states
    // and the installed list are refreshed.
    if (m_hasLoadedSkillCatalog && !forceSync && !m_readsCatalogAgain) {
        publishInstallStates();
        co_await loadSkills();
        co_return;
    }
    // Only one catalog load runs at a time; a second call returns at once, even a forced one.
    if (m_isLoadingSkillCatalog)
        co_return;
    // Cleared before the first wait, so that a wish for another read raised during this load is
    // kept for the next.
    m_readsCatalogAgain = false;
    setLoadingSkillCatalog(true);
    setSkillCatalogError(std::nullopt);

    const CatalogWorkingCopy::Checkout checkout = SkillCatalogService::workingCopy().checkout(forceSync);
    // Without force, a sync runs only for a checkout that is neither seeded nor holds a .git
    // entry. If .git is there, the catalog on disk is parsed as it is.
    const bool sync = forceSync
                      || (!checkout.seeded && !QFileInfo::exists(QDir(checkout.path).filePath(QStringLiteral(".git"))));
    bool synced = false;
    if (!sync) {
        co_await parseCatalog(std::nullopt);
    } else {
        const ShellResult result = co_await m_commands.run(
            SkillCatalogService::workingCopy().syncLine(checkout.path, syncSentinel) + colourFilter, skillSyncTimeout);
        if (!self)
            co_return;
        synced = skillOutputHolds(result, syncSentinel);
        if (synced) {
            co_await parseCatalog(result.output.value_or(QString()).trimmed());
        } else {
            // A failed sync sets the error but leaves the catalog loaded earlier in place.
            const QString output = result.output.value_or(QString()).trimmed();
            setSkillCatalogError(output.isEmpty() ? skillText("skills.error.refreshFailed") : output);
        }
    }
    if (!self)
        co_return;
    // The installed skills do not depend on the catalog, so they are listed even when the sync or
    // the parsing failed. The catalog counts as loading until this is done.
    co_await loadSkills();
    if (!self)
        co_return;
    setLoadingSkillCatalog(false);
    // Only a sync the caller forced is announced, and only if the catalog could also be parsed.
    if (forceSync && synced && !m_skillCatalogError)
        m_commands.notifySuccess(skillText("skills.toast.updated"));
}

QCoro::Task<> SkillsViewModel::parseCatalog(std::optional<QString> syncOutput)
{
    QPointer<SkillsViewModel> self(this);
    const QString catalog = SkillCatalogService::workingCopy().catalogPath();
    const SkillCatalogService::CatalogResult items = co_await SkillCatalogService::parseCatalog(catalog);
    if (!self)
        co_return;
    if (!items) {
        const QString output = syncOutput.value_or(QString());
        setSkillCatalogError(output.isEmpty() ? items.error().localizedDescription() : output);
        // An unreadable catalog empties the list, and the cleared loaded flag makes the next load
        // read it again instead of taking the short way.
        m_skillCatalog.clear();
        Q_EMIT skillCatalogChanged();
        m_skillCatalogRevision.reset();
        m_hasLoadedSkillCatalog = false;
        co_return;
    }
    m_skillCatalog = *items;
    Q_EMIT skillCatalogChanged();
    const std::optional<QString> revision = co_await SkillCatalogService::catalogRevision(catalog);
    if (!self)
        co_return;
    // The items were published before this revision was known. publishInstallStates comes after
    // the assignment because its signal makes the detail card look again, and the card must then
    // find the new revision.
    m_skillCatalogRevision = revision;
    publishInstallStates();
    m_hasLoadedSkillCatalog = true;
}

QCoro::Task<> SkillsViewModel::installCatalogSkill(SkillCatalogItem item)
{
    co_await runCatalogInstall(std::move(item), CatalogInstall::Install);
}

QCoro::Task<> SkillsViewModel::upgradeCatalogSkill(SkillCatalogItem item)
{
    co_await runCatalogInstall(std::move(item), CatalogInstall::Upgrade);
}

// Shared by install and upgrade, which differ in their busy name, sentinel and messages. Each has
// its own busy name, so a second install is ignored while one runs, but an upgrade may run beside
// it.
QCoro::Task<> SkillsViewModel::runCatalogInstall(SkillCatalogItem item, CatalogInstall kind)
{
    QPointer<SkillsViewModel> self(this);
    const bool upgrade = kind == CatalogInstall::Upgrade;
    std::optional<QString> &busyName = upgrade ? m_upgradingCatalogSkillName : m_installingCatalogSkillName;
    if (busyName)
        co_return;
    const QString sentinel = upgrade ? upgradeSentinel : installSentinel;
    const SkillCatalogService::CommandResult command =
        SkillCatalogService::installCommand(item, SkillCatalogService::workingCopy().catalogPath());
    // A command that cannot be built is reported before anything is marked busy, so there is
    // nothing to undo.
    if (!command) {
        m_commands.notifyError(command.error().localizedDescription());
        co_return;
    }
    busyName = item.name;
    Q_EMIT busyChanged();
    // Each changeStarted needs its changeEnded on both the failure and the success path; a listing
    // that waits for changes would otherwise never go on.
    m_listings.changeStarted();
    const ShellResult result = co_await m_commands.run(sentinelLine(*command, sentinel), skillInstallTimeout);
    if (!self)
        co_return;
    (upgrade ? m_upgradingCatalogSkillName : m_installingCatalogSkillName).reset();
    Q_EMIT busyChanged();
    if (!skillOutputHolds(result, sentinel)) {
        m_commands.notifyError(skillFormatted(upgrade ? "skills.toast.upgradeFailed" : "skills.toast.installFailed",
                                   {catalogSkillDisplayName(item), skillFailureDetail(result)}));
        m_listings.changeEnded();
        co_return;
    }
    // Trust is changed before the listing below, because publishSkills reads it to choose the
    // source shown.
    changeTrust(item.name, true);
    co_await recordCatalogInstall(item);
    if (!self)
        co_return;
    // The change must end before loadSkills. A listing can be told to wait for running changes,
    // and this coroutine would then be waiting for itself.
    m_listings.changeEnded();
    co_await loadSkills();
    if (!self)
        co_return;
    m_commands.notifySuccess(skillFormatted(upgrade ? "skills.toast.upgraded" : "skills.toast.installed",
                                 {catalogSkillDisplayName(item)}));
}

// Stores which revision of the skill and of the catalog was installed, the basis for later update
// checks.
QCoro::Task<> SkillsViewModel::recordCatalogInstall(SkillCatalogItem item)
{
    QPointer<SkillsViewModel> self(this);
    const QString catalog = SkillCatalogService::workingCopy().catalogPath();
    const std::optional<QString> skillRevision = co_await SkillCatalogService::skillRevision(item, catalog);
    if (!self)
        co_return;
    // The revision of the loaded catalog is preferred; it is read from disk only when none is
    // known.
    std::optional<QString> catalogRevision = m_skillCatalogRevision;
    if (!catalogRevision) {
        catalogRevision = co_await SkillCatalogService::catalogRevision(catalog);
        if (!self)
            co_return;
    }
    SkillInstallStateStore::record(item.name, skillRevision, catalogRevision, item.relativePath);
    publishInstallStates();
}

// Gives true only after the install succeeded and the installed list was read again; the page
// closes its sheet on that answer.
QCoro::Task<bool> SkillsViewModel::installManualSkill(QString repository)
{
    QPointer<SkillsViewModel> self(this);
    if (m_isInstallingManualSkill)
        co_return false;
    const auto address = SkillCatalogService::normalizedRepositoryURL(repository);
    // An address error is passed on as a command error, so the check below reports both.
    const SkillCatalogService::CommandResult command =
        address ? SkillCatalogService::manualInstallCommand(*address) : std::unexpected(address.error());
    if (!command) {
        m_commands.notifyError(command.error().localizedDescription());
        co_return false;
    }
    m_isInstallingManualSkill = true;
    Q_EMIT busyChanged();
    m_listings.changeStarted();
    const ShellResult result = co_await m_commands.run(sentinelLine(*command, manualInstallSentinel), skillInstallTimeout);
    if (!self)
        co_return false;
    m_isInstallingManualSkill = false;
    Q_EMIT busyChanged();
    if (!skillOutputHolds(result, manualInstallSentinel)) {
        m_commands.notifyError(skillFormatted("skills.toast.manualInstallFailed", {skillFailureDetail(result)}));
        m_listings.changeEnded();
        co_return false;
    }
    m_listings.changeEnded();
    co_await loadSkills();
    if (!self)
        co_return false;
    m_commands.notifySuccess(skillText("skills.toast.manualInstalled"));
    co_return true;
}

// The catalog's name for the skill comes first, so messages match the page; a skill outside the
// catalog is named from its own name and description.
QString SkillsViewModel::installedSkillDisplayName(const SkillInfo &skill) const
{
    const auto item = std::find_if(m_skillCatalog.cbegin(), m_skillCatalog.cend(),
                                   [&skill](const SkillCatalogItem &entry) { return entry.name == skill.name; });
    if (item != m_skillCatalog.cend())
        return catalogSkillDisplayName(*item);
    return I18n::installedSkillDisplay({skill.name, skill.description}, std::nullopt, I18n::currentLocaleIdentifier())
        .displayName;
}

bool SkillsViewModel::canRemoveSkill(const SkillInfo &skill)
{
    return skill.source != bundledSource;
}

QCoro::Task<> SkillsViewModel::removeSkill(SkillInfo skill)
{
    QPointer<SkillsViewModel> self(this);
    // Checked here as well as in the card, so that a call from elsewhere cannot remove a bundled
    // skill.
    if (!canRemoveSkill(skill)) {
        m_commands.notifyError(skillText("skills.error.builtInRemove"));
        co_return;
    }
    // The copy the core listed: a trusted skill shown under the app's source
    // may still live in the workspace.
    const bool global = skill.reportedSource != workspaceSource;
    const SkillCatalogService::CommandResult command = SkillCatalogService::removeCommand(skill.name, global);
    if (!command) {
        m_commands.notifyError(command.error().localizedDescription());
        co_return;
    }
    m_removingSkillName = skill.name;
    Q_EMIT busyChanged();
    m_listings.changeStarted();
    const ShellResult result = co_await m_commands.run(sentinelLine(*command, removeSentinel), skillRemoveTimeout);
    if (!self)
        co_return;
    m_removingSkillName.reset();
    Q_EMIT busyChanged();
    if (!skillOutputHolds(result, removeSentinel)) {
        m_commands.notifyError(skillFormatted("skills.toast.removeFailed", {installedSkillDisplayName(skill), skillFailureDetail(result)}));
        m_listings.changeEnded();
        co_return;
    }
    // Trust and the install record are kept by name. Both are dropped, so a skill installed later
    // under the same name does not inherit them.
    changeTrust(skill.name, false);
    SkillInstallStateStore::remove(skill.name);
    publishInstallStates();
    m_listings.changeEnded();
    co_await loadSkills();
    if (!self)
        co_return;
    // The list no longer holds the skill, so its name comes from the copy this coroutine was
    // given.
    m_commands.notifySuccess(skillFormatted("skills.toast.removed", {installedSkillDisplayName(skill)}));
}
