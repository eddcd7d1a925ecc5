/*
 * Finds file names and paths in message text, resolves them to files inside the workspace, and
 * writes and reads the links that point at them. extract and linkify share the patterns and the
 * clean-up: extract searches the tail of a text and returns a few paths, while linkify rewrites
 * the text and leaves fenced code and existing links alone. Both ask a Resolver, which remembers
 * its answers and follows symlinks before it accepts a file. linkTarget encodes a resolved path
 * for a link; path decodes it and resolves it anew.
 */
#include "Features/Chat/Models/MessageFileReferences.h"

#include "Features/Markdown/MarkdownRichText.h"
#include "Platform/HomeDirectory.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <cctype>

namespace {

// Counted in UTF-16 units, as QString does.
constexpr qsizetype kSearchWindow = 20000;
// Counts raw matches, so names that resolve to nothing use up the allowance too.
constexpr qsizetype kMaxMatches = 32;
constexpr qsizetype kMaxPaths = 4;
constexpr qsizetype kMaxSubdirectories = 40;
// Measured after trailing punctuation is cut.
constexpr qsizetype kMinCandidateLength = 3;

// A half-open span of text offsets: end is the first position after it.
struct Range
{
    qsizetype start = 0;
    qsizetype end = 0;

    bool overlaps(const Range &other) const
    {
        // Ranges that merely touch, such as 0 to 3 and 3 to 5, do not overlap, and an empty range
        // overlaps nothing.
        return end > start && other.end > other.start && start < other.end && other.start < end;
    }
};

struct Candidate
{
    Range range;
    QString text;
};

// Compiled once, on first use. The patterns take absolute and home paths, then relative paths with
// a slash and an extension, then bare names with a listed extension. Their order matters: linkify
// settles an overlap in favour of the earlier pattern, and extract fills its match limit in this
// order.
const QList<QRegularExpression> &pathPatterns()
{
    static const QList<QRegularExpression> patterns = [] {
        const QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
        const QStringList sources{
            QStringLiteral(R"((?<![:\w])~?/[\w\-./\x{4E00}-\x{9FFF}]{2,240})"),
            QStringLiteral(R"((?<![\w/.\x{4E00}-\x{9FFF}])[\w\-\x{4E00}-\x{9FFF}]{1,64}(?:/[\w\-\x{4E00}-\x{9FFF}.]{1,64}){1,6}\.[A-Za-z0-9]{1,8})"),
            QStringLiteral(R"((?<![\w/.~\x{4E00}-\x{9FFF}])[\w\-\x{4E00}-\x{9FFF}][\w\-\x{4E00}-\x{9FFF}.]{0,80}\.(?:md|markdown|txt|rtf|csv|tsv|json|ya?ml|xlsx?|docx?|pptx?|pdf|numbers|pages|key|png|jpe?g|gif|svg|webp|heic|zip|gz|tar|7z|py|sh|swift|js|ts|tsx|rs|go|java|rb|php|html?|css|log|mp4|mov|mp3|wav|m4a)(?![\w]))"),
        };
        QList<QRegularExpression> compiled;
        for (const QString &source : sources) {
            // A pattern that fails to compile is left out; extract and linkify give up early if
            // none remains.
            QRegularExpression pattern(source, options);
            if (pattern.isValid())
                compiled.append(pattern);
        }
        return compiled;
    }();
    return patterns;
}

QList<Range> rangesOf(const QRegularExpression &pattern, const QString &text)
{
    QList<Range> ranges;
    if (!pattern.isValid())
        return ranges;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        ranges.append({match.capturedStart(), match.capturedEnd()});
    }
    return ranges;
}

QList<Range> fencedRanges(const QString &text)
{
    // The lazy match ends a block at the next three backticks; a fence that is never closed gives
    // no range.
    static const QRegularExpression fenced(QStringLiteral("```[\\s\\S]*?```"));
    return rangesOf(fenced, text);
}

// A quick filter by regular expressions that spares linkify disk look-ups and a Markdown parse.
// The ranges may overlap one another, which does no harm as they are just tested against.
QList<Range> protectedRanges(const QString &text)
{
    static const QRegularExpression inlineCode(QStringLiteral("`[^`\\n]*`"));
    static const QRegularExpression markdownLink(QStringLiteral(R"(\[[^\]]*\]\([^)]*\))"));
    return fencedRanges(text) + rangesOf(inlineCode, text) + rangesOf(markdownLink, text);
}

// The range must lie within a single other range, whose borders it may touch; one that spans two
// neighbours is refused.
bool insideAny(const Range &range, const QList<MarkdownRichText::SourceRange> &ranges)
{
    return std::any_of(ranges.cbegin(), ranges.cend(), [&](const MarkdownRichText::SourceRange &other) {
        return other.start <= range.start && range.end <= other.end;
    });
}

// Strict at both ends, to allow for the backticks around the code: a match from 0 to 6 encloses a
// span from 1 to 5, but not one from 0 to 6.
bool enclosesAny(const Range &range, const QList<MarkdownRichText::SourceRange> &ranges)
{
    return std::any_of(ranges.cbegin(), ranges.cend(), [&](const MarkdownRichText::SourceRange &other) {
        return range.start < other.start && other.end < range.end;
    });
}

// The Markdown is parsed only once a name resolves, and at most once.
class ParsedText
{
public:
    explicit ParsedText(const QString &text)
        : m_text(text)
    {
    }

    const MarkdownRichText::TextRanges &ranges()
    {
        if (!m_ranges)
            m_ranges = MarkdownRichText::textRanges(m_text);
        return *m_ranges;
    }

private:
    // A reference, not a copy: the text must outlive this object and stay unchanged, or the
    // offsets no longer fit it.
    const QString &m_text;
    std::optional<MarkdownRichText::TextRanges> m_ranges;
};

bool overlapsAny(const Range &range, const QList<Range> &ranges)
{
    return std::any_of(ranges.cbegin(), ranges.cend(), [&](const Range &other) { return range.overlaps(other); });
}

// Trailing sentence punctuation is never part of a name.
std::optional<Candidate> cleaned(const QString &text, Range range)
{
    static const QString trailing = QStringLiteral(".,;:)");
    while (range.end > range.start && trailing.contains(text.at(range.end - 1)))
        --range.end;
    // The length is checked after the cut: "/a." shrinks to "/a", two characters, and is dropped.
    // The range shrinks with the text, so linkify leaves the punctuation outside the link.
    if (range.end - range.start < kMinCandidateLength)
        return std::nullopt;
    return Candidate{range, text.mid(range.start, range.end - range.start)};
}

// The result is grouped by pattern, not in text order, which is why linkify sorts its links later.
QList<Candidate> candidates(const QString &text)
{
    QList<Candidate> found;
    for (const QRegularExpression &pattern : pathPatterns()) {
        for (const Range &range : rangesOf(pattern, text)) {
            if (auto candidate = cleaned(text, range))
                found.append(*candidate);
        }
    }
    return found;
}

// Compares whole components, so "../a.md" is refused while "a..b.md" passes.
bool hasParentComponent(const QString &candidate)
{
    return candidate.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

// Empty when the folder does not exist, which leaves the Resolver unable to resolve anything.
QString canonicalRoot(const QString &root)
{
    return QFileInfo(root).canonicalFilePath();
}

// A regular file whose real location (symlinks followed) lies in the root.
std::optional<QString> insideRoot(const QString &path, const QString &realRoot)
{
    const QFileInfo info(path);
    if (realRoot.isEmpty() || !info.exists() || info.isDir())
        return std::nullopt;
    const QString real = info.canonicalFilePath();
    // The closing slash keeps a root of "/work" from accepting "/workbench/a.md".
    const QString prefix = realRoot.endsWith(QLatin1Char('/')) ? realRoot : realRoot + QLatin1Char('/');
    if (!real.startsWith(prefix))
        return std::nullopt;
    // Returns the path as it was reached, tidied but with its symlinks kept; the real path served
    // just for the check.
    return QDir::cleanPath(path);
}

// Leaves the slash in place, so "~/a.md" becomes the home path plus "/a.md". Another user's home,
// as in "~name/a.md", gives an empty string, which lookUp takes as no match.
QString expandedHome(const QString &candidate)
{
    if (candidate == QLatin1String("~"))
        return HomeDirectory::path();
    if (candidate.startsWith(QLatin1String("~/")))
        return HomeDirectory::path() + candidate.mid(1);
    return {};
}

// Letters, marks and numbers of any script stay readable in a link. The slash is not among them,
// so linkTarget writes it as "%2F".
bool isUnreserved(char32_t codePoint)
{
    if (codePoint == U'-' || codePoint == U'.' || codePoint == U'_' || codePoint == U'~')
        return true;
    switch (QChar::category(codePoint)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

// Returns bytes rather than text because one character may be spread over several escapes, as in
// "%E4%BD%A0". A cut-off or malformed escape makes the whole result nothing.
std::optional<QByteArray> percentDecoded(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray decoded;
    decoded.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '%') {
            decoded.append(bytes[i]);
            continue;
        }
        if (i + 2 >= bytes.size())
            return std::nullopt;
        bool ok = false;
        const int value = bytes.mid(i + 1, 2).toInt(&ok, 16);
        // toInt also takes a sign or a leading space, so without the digit tests "%+1" would pass
        // as 1.
        if (!ok || !std::isxdigit(uchar(bytes[i + 1])) || !std::isxdigit(uchar(bytes[i + 2])))
            return std::nullopt;
        decoded.append(char(value));
        i += 2;
    }
    return decoded;
}

// Drops the backticks around a code span that holds nothing but a resolvable name, because linkify
// skips inline code and would not link it otherwise.
QString unwrapPathOnlyCodeSpans(const QString &text, MessageFileReferences::Resolver &resolver)
{
    if (!text.contains(QLatin1Char('`')))
        return text;
    static const QRegularExpression codeSpan(QStringLiteral("`([^`\\n]+)`"));
    const QList<Range> fenced = fencedRanges(text);

    struct Replacement
    {
        Range range;
        QString text;
    };
    QList<Replacement> replacements;
    ParsedText parsed(text);
    auto it = codeSpan.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        const Range span{match.capturedStart(), match.capturedEnd()};
        if (overlapsAny(span, fenced))
            continue;
        const QString inner = match.captured(1).trimmed();
        // Only a code span cmark-gfm sees: backticks in a code block are its text.
        if (inner.size() >= kMinCandidateLength && resolver.resolve(inner)
            && enclosesAny(span, parsed.ranges().codeSpans))
            replacements.append({span, inner});
    }
    QString result = text;
    // Replacing from the last span to the first keeps the offsets of the earlier ones valid.
    for (auto r = replacements.crbegin(); r != replacements.crend(); ++r)
        result.replace(r->range.start, r->range.end - r->range.start, r->text);
    return result;
}

} // namespace

namespace MessageFileReferences {

// m_root builds the paths to try, and m_realRoot is what their real locations are compared with.
// The latter is computed from the former, so m_root must be declared first in the class.
Resolver::Resolver(const std::optional<QString> &workspaceRoot)
    : m_root(workspaceRoot.value_or(QString()))
    , m_realRoot(m_root.isEmpty() ? QString() : canonicalRoot(m_root))
{
}

bool Resolver::canResolve() const
{
    return !m_realRoot.isEmpty();
}

std::optional<QString> Resolver::resolve(const QString &candidate)
{
    if (m_realRoot.isEmpty() || hasParentComponent(candidate))
        return std::nullopt;
    // Misses are remembered as well, so a file created after its name was tried stays unfound for
    // the life of this Resolver.
    const auto known = m_resolved.constFind(candidate);
    if (known != m_resolved.cend())
        return *known;
    const auto found = lookUp(candidate);
    m_resolved.insert(candidate, found);
    return found;
}

// The first hit wins: home and absolute paths are taken as they stand, other names are tried in
// the root, then in its "main" folder, and bare names last in the subfolders. A file in the root
// thus hides one of the same name further down.
std::optional<QString> Resolver::lookUp(const QString &candidate)
{
    if (candidate.startsWith(QLatin1Char('~'))) {
        const QString expanded = expandedHome(candidate);
        return expanded.isEmpty() ? std::nullopt : insideRoot(expanded, m_realRoot);
    }
    if (candidate.startsWith(QLatin1Char('/')))
        return insideRoot(candidate, m_realRoot);

    const QDir root(m_root);
    for (const QString &path : {root.filePath(candidate), root.filePath(QStringLiteral("main/") + candidate)}) {
        if (auto found = insideRoot(path, m_realRoot))
            return found;
    }
    if (candidate.contains(QLatin1Char('/')))
        return std::nullopt;

    // Bare names are also looked for one folder down; Desktop and Downloads
    // are outside the workspace and never searched.
    if (!m_subdirectories)
        m_subdirectories = immediateSubdirectories(m_root);
    // The folders come sorted by name, so of two files with the same name the one in the
    // alphabetically earlier folder is found.
    for (const QString &folder : std::as_const(*m_subdirectories)) {
        if (auto found = insideRoot(QDir(folder).filePath(candidate), m_realRoot))
            return found;
    }
    return std::nullopt;
}

std::optional<QString> resolve(const QString &candidate, const std::optional<QString> &workspaceRoot)
{
    return Resolver(workspaceRoot).resolve(candidate);
}

QStringList immediateSubdirectories(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // Sorting before the limit is applied makes the choice of folders the same on each run,
    // whatever order the file system gives.
    std::sort(names.begin(), names.end());
    QStringList folders;
    const QDir root(folder);
    for (const QString &name : names) {
        if (folders.size() >= kMaxSubdirectories)
            break;
        // isDir follows symlinks, so a linked folder counts; insideRoot still checks where the
        // files in it really lie.
        if (name.startsWith(QLatin1Char('.')) || !QFileInfo(root.filePath(name)).isDir())
            continue;
        folders.append(root.filePath(name));
    }
    return folders;
}

QStringList extract(const QString &text, const std::optional<QString> &workspaceRoot)
{
    Resolver resolver(workspaceRoot);
    return extract(text, resolver);
}

QStringList extract(const QString &text, Resolver &resolver)
{
    if (text.isEmpty() || pathPatterns().isEmpty() || !resolver.canResolve())
        return {};
    // Keeps the end of the text: with 25000 units the search starts at 5000, and a path named only
    // before that is not found. The match offsets refer to this tail, so cleaned must be given it
    // too.
    const QString searched = text.size() > kSearchWindow ? text.right(kSearchWindow) : text;

    QList<Range> matches;
    for (const QRegularExpression &pattern : pathPatterns())
        matches += rangesOf(pattern, searched);
    // The cut comes before any look-up and in pattern order, so 32 absolute paths leave no room
    // for bare names.
    matches = matches.mid(0, kMaxMatches);

    QStringList paths;
    for (const Range &range : matches) {
        if (paths.size() >= kMaxPaths)
            break;
        const auto candidate = cleaned(searched, range);
        if (!candidate)
            continue;
        const auto resolved = resolver.resolve(candidate->text);
        // Duplicates are judged by the resolved path: with the root "/work", "docs/a.md" and
        // "/work/docs/a.md" give one entry.
        if (resolved && !paths.contains(*resolved))
            paths.append(*resolved);
    }
    return paths;
}

QString linkify(const QString &content, const std::optional<QString> &workspaceRoot)
{
    MessageFileReferences::Resolver resolver(workspaceRoot);
    if (content.isEmpty() || pathPatterns().isEmpty() || !resolver.canResolve())
        return content;
    // Unwrapping shifts offsets, so the protected ranges and the parse below must both work on
    // this text, not on content.
    const QString text = unwrapPathOnlyCodeSpans(content, resolver);
    const QList<Range> protectedText = protectedRanges(text);

    struct Link
    {
        Range range;
        QString path;
    };
    QList<Link> links;
    QList<Range> accepted;
    ParsedText parsed(text);
    for (const Candidate &candidate : candidates(text)) {
        // Tested before resolving, so that names which cannot become links cost no disk access.
        if (overlapsAny(candidate.range, protectedText) || overlapsAny(candidate.range, accepted))
            continue;
        const auto resolved = resolver.resolve(candidate.text);
        // Only plain text as cmark-gfm reads it: never inside a code block, a
        // link or a link reference definition, whatever their syntax.
        if (!resolved || !insideAny(candidate.range, parsed.ranges().plainText))
            continue;
        accepted.append(candidate.range);
        links.append({candidate.range, *resolved});
    }
    // Last link first, so that inserting one does not move the places of those still to come.
    std::sort(links.begin(), links.end(), [](const Link &a, const Link &b) { return a.range.start > b.range.start; });

    QString result = text;
    for (const Link &link : links) {
        const qsizetype length = link.range.end - link.range.start;
        // The label keeps the name as written while the target holds the full path: in the root
        // "/work", "a.md" stays the label and the target ends in "%2Fwork%2Fa.md".
        const QString label = text.mid(link.range.start, length);
        result.replace(link.range.start, length,
                       QLatin1Char('[') + label + QStringLiteral("](") + linkTarget(link.path) + QLatin1Char(')'));
    }
    return result;
}

QString linkTarget(const QString &resolvedPath)
{
    QString encoded;
    // Goes by code points, so a character outside the basic plane is not split into surrogates.
    for (char32_t codePoint : resolvedPath.toUcs4()) {
        const QString character = QString::fromUcs4(&codePoint, 1);
        if (isUnreserved(codePoint)) {
            encoded += character;
            continue;
        }
        // Each UTF-8 byte gets its own escape: a space becomes "%20" and a closing parenthesis
        // "%29", which would otherwise end the Markdown link early.
        for (char byte : character.toUtf8())
            encoded += QStringLiteral("%%1").arg(uchar(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
    return QLatin1String(linkScheme) + QStringLiteral("://") + encoded;
}

std::optional<QString> path(const QString &linkUrl, const std::optional<QString> &workspaceRoot)
{
    const QString prefix = QLatin1String(linkScheme) + QStringLiteral("://");
    if (!linkUrl.startsWith(prefix))
        return std::nullopt;
    const auto decoded = percentDecoded(linkUrl.mid(prefix.size()));
    if (!decoded)
        return std::nullopt;
    const QString filePath = QString::fromUtf8(*decoded);
    // linkTarget is meant for resolved, absolute paths, so a link holding a bare name or "~" is
    // refused rather than searched for.
    if (!filePath.startsWith(QLatin1Char('/')))
        return std::nullopt;
    // Resolved again at this point, so a link to a file that has gone or lies outside the given
    // root yields nothing.
    return resolve(filePath, workspaceRoot);
}

} // namespace MessageFileReferences
