/*
 * Builds the shell lines for reading and changing the core's models and turns their printed output
 * into values. The class keeps no state: a caller runs a line elsewhere and hands the output to
 * the matching parser, where absent output gives an empty or default result. The model table is
 * read by position: the header line fixes where each column starts, and every later row is cut at
 * those places. Positions are counted in user-perceived characters, not code units, so header and
 * rows stay comparable. Sorting is a separate step on the parsed rows.
 */
#include "Features/Settings/ProviderModels/Services/CoreModelCommands.h"

#include "Platform/ShellQuote.h"
#include "Platform/TextBoundaries.h"

#include <QCollator>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <limits>

namespace {

// Strips terminal colour sequences, which would otherwise shift the table's columns and hide line
// prefixes from the parsers. Only the reading lines carry it: a pipeline normally exits with the
// status of its last command, and the changing lines are judged by their exit status.
const QString colourFilter = QStringLiteral(" | sed 's/\\x1b\\[[0-9;]*m//g'");

QStringList lines(const QString &output)
{
    // The two-character break must come first, or "\r\n" would count as two breaks with an empty
    // line between them.
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    return output.split(lineBreak);
}

// Code-unit offsets of every user-perceived character boundary, end included.
QList<qsizetype> graphemeBoundaries(const QString &line)
{
    // With 0 at the front and the end included, a line of n characters gives n + 1 entries, so the
    // character count is the size less one; an empty line gives just the 0.
    QList<qsizetype> boundaries{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    while (finder.toNextBoundary() > 0)
        boundaries.append(finder.position());
    if (boundaries.last() != line.size())
        boundaries.append(line.size());
    return boundaries;
}

// Converts a code-unit position to a character index. If an "é" stored as two code units stands
// before the title, the index is one less than what indexOf() returns.
qsizetype graphemeIndexOf(const QString &line, const QString &title)
{
    const qsizetype unit = line.indexOf(title);
    if (unit < 0)
        return -1;
    const QList<qsizetype> boundaries = graphemeBoundaries(line);
    // Takes the first boundary at or after the match.
    return std::lower_bound(boundaries.cbegin(), boundaries.cend(), unit) - boundaries.cbegin();
}

// Character indexes into a row, taken from the header. A local of 0 means that the header has no
// such column.
struct ColumnStarts
{
    qsizetype input = 0, ctx = 0, local = 0, auth = 0, tags = 0;
};

// The match is case-sensitive and ignores order. "Local" is left out of the test because a table
// without it is still accepted.
bool isHeader(const QString &line)
{
    for (const char *title : {"Model", "Input", "Ctx", "Auth", "Tags"}) {
        if (!line.contains(QLatin1String(title)))
            return false;
    }
    return true;
}

// Call this only for a line that isHeader accepted: just "Local" is guarded against -1, and a
// negative start would be used as an index in cell.
ColumnStarts columnStarts(const QString &header)
{
    const qsizetype local = graphemeIndexOf(header, QStringLiteral("Local"));
    return {graphemeIndexOf(header, QStringLiteral("Input")), graphemeIndexOf(header, QStringLiteral("Ctx")),
            local < 0 ? 0 : local, graphemeIndexOf(header, QStringLiteral("Auth")),
            graphemeIndexOf(header, QStringLiteral("Tags"))};
}

// One cell: from its start to the nearest later column start beyond it, or
// the row's end. Starts out of order (a header without "Local") never cut a
// cell short of the next real column.
QString cell(const QString &row, const QList<qsizetype> &boundaries, qsizetype start, QList<qsizetype> laterStarts)
{
    const qsizetype length = boundaries.size() - 1;
    if (start >= length)
        return QString();
    qsizetype end = length;
    for (qsizetype later : laterStarts) {
        // With no "Local" column its start is 0, so the cell at "Ctx" ignores it and ends at
        // "Auth".
        if (later > start)
            end = std::min(end, later);
    }
    return trimmedOfSpacesAndTabs(QStringView(row).sliced(boundaries.at(start), boundaries.at(end) - boundaries.at(start)));
}

// Gives no value for a line that can't be a table row: one that ends before the input column, or
// one with nothing in the id column.
std::optional<ModelInfo> parseRow(const QString &row, const ColumnStarts &starts)
{
    const QList<qsizetype> boundaries = graphemeBoundaries(row);
    if (boundaries.size() - 1 <= starts.input)
        return std::nullopt;
    ModelInfo info;
    info.modelId = cell(row, boundaries, 0, {starts.input});
    if (info.modelId.isEmpty())
        return std::nullopt;
    info.input = cell(row, boundaries, starts.input, {starts.ctx, starts.local, starts.auth, starts.tags});
    info.contextLength = cell(row, boundaries, starts.ctx, {starts.local, starts.auth, starts.tags});
    // Without a "Local" column this cell runs from the row's beginning to "Auth". It then starts
    // with the model id, so it doesn't read "yes" unless that is the whole text.
    const QString local = cell(row, boundaries, starts.local, {starts.auth, starts.tags});
    const QString auth = cell(row, boundaries, starts.auth, {starts.tags});
    info.tags = cell(row, boundaries, starts.tags, {});
    info.local = local.toLower() == QLatin1String("yes");
    info.authenticated = auth.toLower() == QLatin1String("yes");
    // A substring test, because the cell can hold several tags, as in "default,configured"; the
    // input cell is tested likewise for "text+image".
    info.isDefault = info.tags.toLower().contains(QLatin1String("default"));
    info.supportsImage = info.input.toLower().contains(QLatin1String("image"));
    return info;
}

} // namespace

// These constants use colourFilter, which must stay defined above them: within one source file
// such objects are initialised in order of definition.
const QString CoreModelCommands::statusCommand = QStringLiteral("orvane models status 2>&1") + colourFilter;
const QString CoreModelCommands::listCommand = QStringLiteral("orvane models list 2>&1") + colourFilter;
const QString CoreModelCommands::fallbacksCommand = QStringLiteral("orvane models fallbacks list 2>&1") + colourFilter;
const QString CoreModelCommands::imageFallbacksCommand =
    QStringLiteral("orvane models image-fallbacks list 2>&1") + colourFilter;

QString CoreModelCommands::commandLine(Change change, const QString &modelId)
{
    const char *words = "";
    switch (change) {
    case Change::setDefault: words = "models set"; break;
    case Change::setImage: words = "models set-image"; break;
    case Change::addFallback: words = "models fallbacks add"; break;
    case Change::removeFallback: words = "models fallbacks remove"; break;
    case Change::addImageFallback: words = "models image-fallbacks add"; break;
    case Change::removeImageFallback: words = "models image-fallbacks remove"; break;
    }
    // Both values go into a single arg() call, which replaces them in one pass, so a "%1" inside
    // the id is left as it is.
    return QStringLiteral("orvane %1 %2 2>&1").arg(QLatin1String(words), shellQuote(modelId));
}

QString CoreModelCommands::failureNoticeKey(Change change)
{
    // There is no default branch, so a compiler can warn when a new change has no case here. The
    // return after the switch serves only values outside the enum.
    switch (change) {
    case Change::setDefault: return QStringLiteral("dashboard.models.toast.setDefaultFailed");
    case Change::setImage: return QStringLiteral("dashboard.models.toast.setImageFailed");
    case Change::addFallback: return QStringLiteral("dashboard.models.toast.addFallbackFailed");
    case Change::removeFallback: return QStringLiteral("dashboard.models.toast.removeFallbackFailed");
    case Change::addImageFallback: return QStringLiteral("dashboard.models.toast.addImageFallbackFailed");
    case Change::removeImageFallback: return QStringLiteral("dashboard.models.toast.removeImageFallbackFailed");
    }
    return QString();
}

QString CoreModelCommands::successNoticeKey(Change change)
{
    switch (change) {
    case Change::setDefault: return QStringLiteral("dashboard.models.toast.defaultSet");
    case Change::setImage: return QStringLiteral("dashboard.models.toast.imageSet");
    case Change::addFallback: return QStringLiteral("dashboard.models.toast.fallbackAdded");
    case Change::removeFallback: return QStringLiteral("dashboard.models.toast.fallbackRemoved");
    case Change::addImageFallback: return QStringLiteral("dashboard.models.toast.imageFallbackAdded");
    case Change::removeImageFallback: return QStringLiteral("dashboard.models.toast.imageFallbackRemoved");
    }
    return QString();
}

bool CoreModelCommands::changeFailed(const std::optional<QString> &output, bool ranToZeroExit)
{
    // Missing output alone is no failure; the exit status then decides.
    return !ranToZeroExit || (output && output->toLower().contains(QLatin1String("error")));
}

// Reads "name: value" lines in any order. Lines without a colon or a value are skipped, and when a
// name is repeated the last line counts.
ModelOverview CoreModelCommands::parseModelStatus(const std::optional<QString> &output)
{
    ModelOverview overview;
    if (!output)
        return overview;
    // A printed "-" stands for an empty list. The default model keeps its "-", which is also its
    // initial value, and the image model becomes absent.
    const auto listValue = [](const QString &value) { return value == QLatin1String("-") ? QString() : value; };
    for (const QString &rawLine : lines(*output)) {
        const QString line = trimmedOfSpacesAndTabs(rawLine);
        const QString lower = line.toLower();
        const qsizetype colon = line.indexOf(u':');
        // Only the first colon separates, so "Default: local/m:8b" gives "local/m:8b".
        const QString value = colon < 0 ? QString() : trimmedOfSpacesAndTabs(QStringView(line).sliced(colon + 1));
        if (value.isEmpty())
            continue;
        // Names are matched as lower-case prefixes, so text between the name and the colon is
        // allowed. "Image fallbacks" can't land in the plain fallbacks branch, as it starts with
        // another word.
        if (lower.startsWith(QLatin1String("default")))
            overview.defaultModel = value;
        else if (lower.startsWith(QLatin1String("image model")))
            overview.imageModel = value == QLatin1String("-") ? std::nullopt : std::optional<QString>(value);
        else if (lower.startsWith(QLatin1String("fallbacks")))
            overview.fallbacks = listValue(value);
        else if (lower.startsWith(QLatin1String("image fallbacks")))
            overview.imageFallbacks = listValue(value);
        else if (lower.startsWith(QLatin1String("aliases")))
            overview.aliases = listValue(value);
    }
    return overview;
}

QList<ModelInfo> CoreModelCommands::parseModelList(const std::optional<QString> &output)
{
    QList<ModelInfo> rows;
    if (!output)
        return rows;
    std::optional<ColumnStarts> starts;
    for (const QString &line : lines(*output)) {
        if (trimmedOfSpacesAndTabs(line).isEmpty())
            continue;
        // Whatever is printed before the header is dropped; without a header the result is empty.
        if (!starts) {
            if (isHeader(line))
                starts = columnStarts(line);
            continue;
        }
        if (auto row = parseRow(line, *starts))
            rows.append(*row);
    }
    return rows;
}

// "128k" gives 128 × 1,000 = 128,000 and "1m" gives 1,000,000, while "1.5m" gives 0 because of the
// point.
qint64 CoreModelCommands::parseContextLength(const QString &text)
{
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    QString digits = trimmedOfSpacesAndTabs(text).toLower();
    qint64 multiplier = 1;
    if (digits.endsWith(u'm')) {
        multiplier = 1'000'000;
        digits.chop(1);
    } else if (digits.endsWith(u'k')) {
        multiplier = 1'000;
        digits.chop(1);
    }
    // Checked before the conversion because toLongLong() accepts surrounding blanks, which would
    // let "128 k" through.
    if (!integer.match(digits).hasMatch())
        return 0;
    bool ok = false;
    const qint64 number = digits.toLongLong(&ok);
    qint64 product = 0;
    // The digits may fit 64 bits while their product with the multiplier does not, so both steps
    // are checked.
    if (!ok || __builtin_mul_overflow(number, multiplier, &product))
        return 0;
    return product;
}

QStringList CoreModelCommands::parseFallbackList(const std::optional<QString> &output)
{
    QStringList items;
    if (!output)
        return items;
    for (const QString &rawLine : lines(*output)) {
        const QString line = trimmedOfSpacesAndTabs(rawLine);
        // A lone "-" has lost its trailing blank to trimming and is not taken as an item.
        if (!line.startsWith(QLatin1String("- ")))
            continue;
        const QString item = trimmedOfSpacesAndTabs(QStringView(line).sliced(2));
        if (!item.isEmpty() && item.toLower() != QLatin1String("none"))
            items.append(item);
    }
    return items;
}

// The sort needs a strict order, so two equal rows must give false both ways. An unreadable
// context length counts as 0 and comes after every positive one.
bool CoreModelCommands::isOrderedBefore(const ModelInfo &a, const ModelInfo &b)
{
    if (a.supportsImage != b.supportsImage)
        return a.supportsImage;
    const qint64 contextA = parseContextLength(a.contextLength);
    const qint64 contextB = parseContextLength(b.contextLength);
    if (contextA != contextB)
        return contextA > contextB;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator.compare(a.modelId, b.modelId) < 0;
}

QList<ModelInfo> CoreModelCommands::sortedModels(QList<ModelInfo> models)
{
    // Ids that differ only in case can compare as equal; the stable sort then leaves them in their
    // printed order.
    std::stable_sort(models.begin(), models.end(), &CoreModelCommands::isOrderedBefore);
    return models;
}
