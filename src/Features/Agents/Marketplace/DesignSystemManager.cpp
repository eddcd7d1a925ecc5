/*
 * Indexes a folder of brand documents, picks the brands a task text mentions and puts their
 * documents into an agent's workspace. Construction builds the index from folder names alone;
 * document texts are read later, in prepareWorkspace(), and cached until the index is replaced.
 * prepareWorkspace() scores the brands, removes the copies it wrote earlier, writes the chosen
 * documents and then two Markdown files describing the index and the selection. The library root
 * is looked up again on each use, so a root that appears or vanishes later is noticed.
 */
#include "Features/Agents/Marketplace/DesignSystemManager.h"

#include "Core/Install/BundledResources.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/ConsoleLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>

namespace {
const QString libraryFolderName = QStringLiteral("DesignSystems");
const QString referencesFolderName = QStringLiteral("DesignSystemReferences");
const QString documentName = QStringLiteral("DESIGN.md");
constexpr qsizetype maxContextLength = 2000;

const ConsoleLog &libraryConsole()
{
    static const ConsoleLog log("DesignSystemManager");
    return log;
}

// Ids are matched exactly and with case, and they must equal the brand's folder name. An id found
// in no row falls into "Other".
const QList<std::pair<QString, QStringList>> &categoryTable()
{
    static const QList<std::pair<QString, QStringList>> table = {
        {QStringLiteral("AI & LLM Platforms"),
         {"claude", "cohere", "elevenLabs", "minimax", "mistralai", "ollama", "opencode-ai", "replicate", "runwayml",
          "together-ai", "voltagent", "xai"}},
        {QStringLiteral("Developer Tools"), {"cursor", "expo", "lovable", "raycast", "superhuman", "vercel", "warp"}},
        {QStringLiteral("Backend & Database"),
         {"clickhouse", "composio", "hashicorp", "mongodb", "posthog", "sanity", "sentry", "supabase"}},
        {QStringLiteral("Productivity & SaaS"), {"cal-com", "intercom", "linear", "mintlify", "notion", "resend", "zapier"}},
        {QStringLiteral("Design Tools"), {"airtable", "clay", "figma", "framer", "miro", "webflow"}},
        {QStringLiteral("Fintech & Crypto"), {"binance", "coinbase", "kraken", "revolut", "stripe", "wise"}},
        {QStringLiteral("E-commerce"), {"airbnb", "meta", "nike", "shopify"}},
        {QStringLiteral("Media & Tech"),
         {"apple", "ibm", "nvidia", "pinterest", "playstation", "spacex", "spotify", "the-verge", "uber", "wired",
          "verge", "dribbble"}},
        {QStringLiteral("Automotive"), {"bmw", "bugatti", "ferrari", "lamborghini", "renault", "tesla"}},
    };
    return table;
}

// Names that capitalising the parts of the id would get wrong: "xai" would become "Xai" and
// "cal-com" would become "Cal Com".
const QHash<QString, QString> &fixedDisplayNames()
{
    static const QHash<QString, QString> names = {
        {"elevenLabs", "ElevenLabs"}, {"mistralai", "Mistral AI"}, {"opencode-ai", "OpenCode AI"},
        {"runwayml", "RunwayML"},     {"together-ai", "Together AI"}, {"voltagent", "VoltAgent"},
        {"xai", "xAI"},               {"posthog", "PostHog"},        {"cal-com", "Cal.com"},
        {"the-verge", "The Verge"}};
    return names;
}

QString joined(const QString &path, const QString &name)
{
    return path.endsWith(QLatin1Char('/')) ? path + name : path + QLatin1Char('/') + name;
}

// Files the agents read in their workspace, which the user may keep behind a link.
void writeAtomically(const QString &path, const QString &text)
{
    // The folder is not created here, so callers have to make it first. A failure is only logged,
    // and the remaining files are still written.
    if (!AtomicJsonFile::writeBytes(path, text.toUtf8(), AtomicJsonFile::Mode::FollowLinks,
                                    AtomicJsonFile::Folder::MustExist))
        libraryConsole().warning(QStringLiteral("Could not write ") + path);
}

// Gives nullopt for a file that cannot be opened or is not valid UTF-8, which keeps those apart
// from an empty document.
std::optional<QString> readUtf8(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The conversion to QString is what runs the decoder, so hasError() is meaningful only after
    // it.
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? std::nullopt : std::optional(text);
}

QString entryLine(const DesignSystemIndexEntry &entry)
{
    return QStringLiteral("- ") + entry.displayName + QStringLiteral(" (`") + entry.id + QStringLiteral("`)");
}
}

DesignSystemManager::DesignSystemManager(QObject *parent)
    : DesignSystemManager(&DesignSystemManager::defaultRootCandidates, parent)
{
}

// Indexes at once, before a caller can connect to the signals; the first state has to be read from
// the object.
DesignSystemManager::DesignSystemManager(RootCandidates rootCandidates, QObject *parent)
    : QObject(parent)
    , m_rootCandidates(std::move(rootCandidates))
{
    loadDesignSystems();
}

// Lists the bundled folder ahead of the one found in the application data locations, and
// designSystemsRootPath() takes the first that exists, so the bundled library wins when both are
// there.
QStringList DesignSystemManager::defaultRootCandidates()
{
    QStringList candidates{joined(BundledResources::directory(), libraryFolderName)};
    const QString installed = QStandardPaths::locate(QStandardPaths::AppDataLocation, libraryFolderName,
                                                     QStandardPaths::LocateDirectory);
    if (!installed.isEmpty())
        candidates.append(installed);
    return candidates;
}

std::optional<QString> DesignSystemManager::designSystemsRootPath() const
{
    for (const QString &candidate : m_rootCandidates()) {
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
    return std::nullopt;
}

// A fixed name comes first; otherwise each part between hyphens gets a capital and the rest stays
// as it is, so "acme-labs" becomes "Acme Labs". Empty parts are dropped, so doubled hyphens leave
// no extra spaces.
QString DesignSystemManager::getBrandDisplayName(const QString &id)
{
    if (const auto fixed = fixedDisplayNames().constFind(id); fixed != fixedDisplayNames().constEnd())
        return *fixed;
    QStringList pieces = id.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    for (QString &piece : pieces)
        piece = piece.left(1).toUpper() + piece.mid(1);
    return pieces.join(QLatin1Char(' '));
}

QString DesignSystemManager::category(const QString &id)
{
    for (const auto &[name, ids] : categoryTable()) {
        if (ids.contains(id))
            return name;
    }
    return QStringLiteral("Other");
}

DesignSystemIndexEntry DesignSystemManager::makeEntry(const QString &id) const
{
    const QString displayName = getBrandDisplayName(id);
    const QString categoryName = category(id);
    // For "cal-com" this gives "cal-com", "cal com", "Cal.com" and "cal.com". Removing duplicates
    // respects case, so "stripe" keeps both "stripe" and "Stripe", and selectBrands() counts each
    // of them.
    QStringList aliases{id, QString(id).replace(QLatin1Char('-'), QLatin1Char(' ')), displayName, displayName.toLower()};
    aliases.removeDuplicates();
    return {id,
            displayName,
            categoryName,
            aliases,
            {id, displayName, categoryName},
            id + QStringLiteral("/DESIGN.md"),
            displayName + QStringLiteral(" design system reference")};
}

// Rebuilds the index from disk. Each way out sets the loading flag back, and a missing or
// unreadable root empties the index instead of leaving old entries.
void DesignSystemManager::loadDesignSystems()
{
    setIsLoading(true);
    const std::optional<QString> root = designSystemsRootPath();
    if (!root) {
        libraryConsole().warning(QStringLiteral("DesignSystems folder not found"));
        setIndex({});
        setIsLoading(false);
        return;
    }
    const QDir folder(*root);
    if (!folder.isReadable()) {
        libraryConsole().warning(QStringLiteral("Failed to index DesignSystems: the folder cannot be read"));
        setIndex({});
        setIsLoading(false);
        return;
    }
    QStringList ids;
    for (const QString &name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        // A folder without the document is skipped, so each indexed id had one at the time of the
        // scan.
        if (QFileInfo::exists(joined(joined(*root, name), documentName)))
            ids.append(name);
    }
    // Sorting by plain string comparison fixes the brand order independently of how the directory
    // listing sorts names.
    std::sort(ids.begin(), ids.end());
    QList<DesignSystemIndexEntry> entries;
    for (const QString &id : std::as_const(ids))
        entries.append(makeEntry(id));
    setIndex(std::move(entries));
    libraryConsole().info(QStringLiteral("Indexed %1 design systems").arg(m_index.size()));
    setIsLoading(false);
}

// Replaces the index, the id list and the document cache together and signals only afterwards, so
// listeners never see the new index beside old ids or texts.
void DesignSystemManager::setIndex(QList<DesignSystemIndexEntry> entries)
{
    m_index = std::move(entries);
    m_allBrands.clear();
    for (const DesignSystemIndexEntry &entry : std::as_const(m_index))
        m_allBrands.append(entry.id);
    m_designSystems.clear();
    Q_EMIT indexChanged();
    Q_EMIT designSystemsChanged();
}

void DesignSystemManager::setIsLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

// Scores each brand by plain substring matches, ignoring case: 10 for an alias equal to the id, 6
// for another alias, 2 for a keyword. "build a stripe checkout" gives stripe 10 + 10 for its two
// aliases and 2 + 2 for id and name, 24 in all; "cal.com" gives cal-com 6 + 6 + 2 = 14. Brands
// scoring 0 are left out.
QList<DesignSystemIndexEntry> DesignSystemManager::selectBrands(const std::optional<QString> &taskContext) const
{
    const QString text = taskContext.value_or(QString()).toLower();
    // A missing or blank task text selects nothing.
    if (text.trimmed().isEmpty())
        return {};
    QList<std::pair<int, DesignSystemIndexEntry>> scored;
    for (const DesignSystemIndexEntry &entry : m_index) {
        int score = 0;
        const QString lowerId = entry.id.toLower();
        for (const QString &alias : entry.aliases) {
            const QString lowerAlias = alias.toLower();
            if (text.contains(lowerAlias))
                score += lowerAlias == lowerId ? 10 : 6;
        }
        for (const QString &keyword : entry.keywords) {
            if (text.contains(keyword.toLower()))
                score += 2;
        }
        if (score > 0)
            scored.append({score, entry});
    }
    // Highest score first, then by display name. The order matters because prepareWorkspace()
    // keeps only the front of the list.
    std::stable_sort(scored.begin(), scored.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first > b.first;
        return a.second.displayName < b.second.displayName;
    });
    QList<DesignSystemIndexEntry> result;
    for (const auto &[score, entry] : std::as_const(scored))
        result.append(entry);
    return result;
}

// The order of steps counts: the index must be loaded before the cleanup, which goes by indexed
// brands, and the cleanup must precede the writing, since it deletes the very file names written
// below.
DesignSystemWorkspaceSelection DesignSystemManager::prepareWorkspace(const QString &workspacePath,
                                                                     const std::optional<QString> &taskContext)
{
    // An empty index gets another try here, in case the library was not available at construction.
    if (m_index.isEmpty())
        loadDesignSystems();
    const QList<DesignSystemIndexEntry> selection = selectBrands(taskContext).mid(0, maxInjectedBrands);

    removeLibraryFiles(workspacePath);
    const QString references = joined(workspacePath, referencesFolderName);
    // Creates the workspace folder too if it is missing; the writes below need both folders to
    // exist.
    QDir().mkpath(references);

    bool storedAny = false;
    for (const DesignSystemIndexEntry &entry : selection) {
        const std::optional<QString> root = designSystemsRootPath();
        if (!root)
            continue;
        const std::optional<QString> text = readUtf8(joined(joined(*root, entry.id), documentName));
        // A document that cannot be read is passed over, and the other brands are still written.
        if (!text)
            continue;
        m_designSystems.insert(entry.id, *text);
        storedAny = true;
        writeAtomically(joined(references, entry.id + QStringLiteral("-DESIGN.md")), *text);
    }
    // One signal covers the whole batch of newly cached documents.
    if (storedAny)
        Q_EMIT designSystemsChanged();

    writeIndexFile(workspacePath);
    writeSelectionFile(workspacePath, selection, taskContext);
    libraryConsole().info(QStringLiteral("Prepared workspace with %1 selected design systems").arg(selection.size()));
    return {selection, workspacePath};
}

// Only what the library itself writes goes: documents of indexed brands. A
// user's own files in these folders stay.
void DesignSystemManager::removeLibraryFiles(const QString &workspacePath) const
{
    const QString legacy = joined(workspacePath, libraryFolderName);
    const QString references = joined(workspacePath, referencesFolderName);
    // Goes through the whole index and not just the current selection, so documents chosen for an
    // earlier task disappear as well. Files that are not there are simply ignored.
    for (const DesignSystemIndexEntry &entry : m_index) {
        QFile::remove(joined(references, entry.id + QStringLiteral("-DESIGN.md")));
        QFile::remove(joined(legacy, entry.id + QStringLiteral("-DESIGN.md")));
        const QString legacyBrand = joined(legacy, entry.id);
        QFile::remove(joined(legacyBrand, documentName));
        // rmdir() removes only an empty folder, so one that still holds a user's files survives;
        // the same holds for the parent below.
        QDir().rmdir(legacyBrand);
    }
    QDir().rmdir(legacy);
}

void DesignSystemManager::writeIndexFile(const QString &workspacePath) const
{
    QStringList lines = {
        QStringLiteral("# DESIGN_SYSTEMS_INDEX.md"),
        QString(),
        QStringLiteral("Design system references are available on demand. Do not assume every full document is present "
                       "in the workspace."),
        QStringLiteral("Use files in DesignSystemReferences/ when they exist; otherwise ask for or infer the most "
                       "relevant brand before applying a design system."),
        QString(),
    };
    // The map keeps its keys sorted, so the categories come out in a stable alphabetical order and
    // not in that of the category table.
    QMap<QString, QList<DesignSystemIndexEntry>> byCategory;
    for (const DesignSystemIndexEntry &entry : m_index)
        byCategory[entry.category].append(entry);
    for (auto it = byCategory.begin(); it != byCategory.end(); ++it) {
        QList<DesignSystemIndexEntry> &entries = it.value();
        // Sorts by display name, which can differ from the order of the index by id.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto &a, const auto &b) { return a.displayName < b.displayName; });
        lines.append(QStringLiteral("## ") + it.key());
        for (const DesignSystemIndexEntry &entry : std::as_const(entries))
            lines.append(entryLine(entry) + QStringLiteral(" - ") + entry.relativePath);
        lines.append(QString());
    }
    writeAtomically(joined(workspacePath, QStringLiteral("DESIGN_SYSTEMS_INDEX.md")), lines.join(QLatin1Char('\n')));
}

// Lists the selected brands with the paths of their copies, or points to the index file when
// nothing was selected. The paths must match the names prepareWorkspace() gives the copies.
void DesignSystemManager::writeSelectionFile(const QString &workspacePath, const QList<DesignSystemIndexEntry> &selected,
                                             const std::optional<QString> &taskContext) const
{
    QStringList lines = {QStringLiteral("# DESIGN_SYSTEMS_SELECTION.md"), QString(),
                         QStringLiteral("Selected references are intentionally limited to reduce context noise."),
                         QString()};
    if (selected.isEmpty()) {
        lines.append(QStringLiteral("No specific brand was selected from the task text. Use DESIGN_SYSTEMS_INDEX.md to "
                                    "identify relevant brands before requesting or applying detailed references."));
    } else {
        lines.append(QStringLiteral("## Selected Brands"));
        for (const DesignSystemIndexEntry &entry : selected)
            lines.append(entryLine(entry) + QStringLiteral(" -> DesignSystemReferences/") + entry.id
                         + QStringLiteral("-DESIGN.md"));
    }
    // Only the first 2000 UTF-16 units of the task text are quoted: a text of 3000 loses its last
    // 1000. A blank text gets no section at all.
    if (taskContext && !taskContext->trimmed().isEmpty())
        lines << QString() << QStringLiteral("## Selection Context") << taskContext->left(maxContextLength);
    writeAtomically(joined(workspacePath, QStringLiteral("DESIGN_SYSTEMS_SELECTION.md")), lines.join(QLatin1Char('\n')));
}
