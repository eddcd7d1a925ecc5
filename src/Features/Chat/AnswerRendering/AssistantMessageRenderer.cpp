/*
 * Turns an assistant message into what a view draws: a render mode, HTML whole or in pieces, and
 * plain text cut for streaming. Both HTML forms go through process-wide caches keyed by text,
 * workspace root and colours. A view calls prepareRichTextPieces() first; on false a coroutine
 * builds on a worker, fills the cache and emits richTextPiecesReady(), and richTextPieces() then
 * looks under the same key. The plain-text cutters keep no state and run afresh on the grown text,
 * so they cut only where later text cannot move the cut. Activated links are sorted by
 * linkAction() and acted on by openLink().
 */
#include "Features/Chat/AnswerRendering/AssistantMessageRenderer.h"

#include "Features/Chat/Models/MessageFileReferences.h"
#include "Features/Markdown/ChatRenderPerfLog.h"
#include "Features/Markdown/MarkdownLinkRule.h"
#include "Features/Markdown/MarkdownSyntax.h"
#include "Platform/FileOpener.h"

#include <QCache>
#include <QCoroFuture>
#include <QDesktopServices>
#include <QLoggingCategory>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <climits>

namespace {

// Rich text of the answers shown lately, by text and colours; bounded by
// the characters of keys and texts.
QCache<QString, QString> &richTextCache()
{
    // The budget is counted in UTF-16 units, 16,777,216 of them, so about 32 MiB of text. QCache
    // owns its entries and has no locking: use it from one thread only.
    static QCache<QString, QString> cache(16 * 1024 * 1024);
    return cache;
}

QCache<QString, QStringList> &richTextPiecesCache()
{
    static QCache<QString, QStringList> cache(16 * 1024 * 1024);
    return cache;
}

// Everything that shapes the HTML has to be in the key, or a stale rendering would be shown. The
// NUL between parts keeps text "ab" with root "c" apart from text "a" with root "bc", and HexArgb
// keeps colours apart that differ only in alpha.
QString richTextKey(const QString &content, const QString &workspaceRootPath, const MarkdownRichText::Palette &palette)
{
    return QStringList{content,
                       workspaceRootPath,
                       palette.codeBackground.name(QColor::HexArgb),
                       palette.quoteBar.name(QColor::HexArgb),
                       palette.link.name(QColor::HexArgb),
                       palette.tableRule.name(QColor::HexArgb)}
        .join(QChar(0));
}

// QCache takes its cost as int. Clamping keeps an enormous length above the budget, where a plain
// cast could wrap to a negative cost.
int cacheCost(const QString &key, qsizetype htmlLength)
{
    return int(std::min<qsizetype>(key.size() + htmlLength, INT_MAX));
}

// Safe on a worker: one parser per call, and the palette's colours by value.
QStringList styledPieces(const QString &markdown, const MarkdownRichText::Palette &palette,
                         qsizetype minimumLength)
{
    QStringList pieces = MarkdownRichText::toHtmlPieces(markdown, minimumLength);
    for (QString &piece : pieces)
        piece = MarkdownRichText::styled(piece, palette);
    return pieces;
}

void cachePieces(const QString &key, const QStringList &pieces)
{
    qsizetype length = 0;
    for (const QString &piece : pieces)
        length += piece.size();
    richTextPiecesCache().insert(key, new QStringList(pieces), cacheCost(key, length));
}

// An empty root means no workspace, which the file reference calls take as nullopt rather than as
// an empty path.
std::optional<QString> optionalRoot(const QString &workspaceRootPath)
{
    return workspaceRootPath.isEmpty() ? std::nullopt : std::optional<QString>(workspaceRootPath);
}

} // namespace

AssistantMessageRenderer::AssistantMessageRenderer(QObject *parent)
    : QObject(parent)
{
}

AssistantMessageRenderer::RenderMode AssistantMessageRenderer::renderMode(const QString &content, bool isStreaming,
                                                                          bool allowsRichMarkdown,
                                                                          bool prefersFullMessageSelection)
{
    // The order decides: streaming beats everything, then full-message selection beats rich
    // content. A finished answer with math gets CrossBlockSelection if selection is preferred, and
    // WebView only if it is not and rich Markdown is allowed.
    if (isStreaming)
        return RenderMode::PlainText;
    const bool rich = allowsRichMarkdown
        && (MarkdownSyntax::containsMathSyntax(content) || MarkdownSyntax::containsHtmlBlockTag(content));
    if (prefersFullMessageSelection)
        return RenderMode::CrossBlockSelection;
    return rich ? RenderMode::WebView : RenderMode::MarkdownView;
}

QString AssistantMessageRenderer::logValue(RenderMode mode)
{
    switch (mode) {
    case RenderMode::PlainText:
        return QStringLiteral("plain_text");
    case RenderMode::CrossBlockSelection:
        return QStringLiteral("cross_block_selection");
    case RenderMode::WebView:
        return QStringLiteral("webview");
    // Breaking here instead of using a default label lets the compiler warn when a new mode has no
    // case, while a value outside the enum still logs as "markdown".
    case RenderMode::MarkdownView:
        break;
    }
    return QStringLiteral("markdown");
}

AssistantMessageRenderer::LinkAction AssistantMessageRenderer::linkAction(const QUrl &url)
{
    if (MarkdownLinkRule::opensExternally(url))
        return LinkAction::OpenExternally;
    if (url.scheme().toLower() == QLatin1String(MessageFileReferences::linkScheme))
        return LinkAction::OpenFileReference;
    // Whatever neither test recognises is refused, so a new kind of link stays closed until it
    // gets a case above.
    return LinkAction::Drop;
}

AssistantMessageRenderer::RenderMode AssistantMessageRenderer::modeFor(const MessageTextItem *message, bool isStreaming,
                                                                       bool allowsRichMarkdown,
                                                                       bool prefersFullMessageSelection) const
{
    return renderMode(message ? message->content() : QString(), isStreaming, allowsRichMarkdown,
                      prefersFullMessageSelection);
}

void AssistantMessageRenderer::logRenderMode(RenderMode mode, const MessageTextItem *message, bool isStreaming,
                                             bool allowsRichMarkdown) const
{
    // Leaves before the text is fetched and the fields are formatted when nobody reads the log.
    if (!chatRenderPerfLog().category().isInfoEnabled())
        return;
    const QString content = message ? message->content() : QString();
    const auto flag = [](bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); };
    chatRenderPerfLog().info(QStringLiteral("assistant_content_render_mode"),
                             {{QStringLiteral("mode"), logValue(mode)},
                              {QStringLiteral("content_length"), QString::number(content.size())},
                              {QStringLiteral("is_streaming"), flag(isStreaming)},
                              {QStringLiteral("allows_rich_markdown"), flag(allowsRichMarkdown)}});
}

QString AssistantMessageRenderer::richText(const QString &content, const QString &workspaceRootPath,
                                           const QColor &codeBackground, const QColor &quoteBar, const QColor &link,
                                           const QColor &tableRule) const
{
    const MarkdownRichText::Palette palette{codeBackground, quoteBar, link, tableRule};
    const QString key = richTextKey(content, workspaceRootPath, palette);
    if (const QString *cached = richTextCache().object(key))
        return *cached;
    const QString html = MarkdownRichText::styled(MarkdownRichText::toHtml(linkified(content, workspaceRootPath)), palette);
    // The cache gets its own copy, and the local one is returned: insert() deletes an entry at
    // once if its cost exceeds the whole budget, so the inserted pointer must not be used
    // afterwards.
    richTextCache().insert(key, new QString(html), cacheCost(key, html.size()));
    return html;
}

// On a miss this builds on the calling thread. It does not look at m_piecesInBuild, so a call made
// while a worker is on the same key does the work itself.
QStringList AssistantMessageRenderer::richTextPieces(const QString &content, const QString &workspaceRootPath,
                                                     const MarkdownRichText::Palette &palette)
{
    const QString key = richTextKey(content, workspaceRootPath, palette);
    if (const QStringList *cached = richTextPiecesCache().object(key))
        return *cached;
    const QStringList pieces = styledPieces(MessageFileReferences::linkify(content, optionalRoot(workspaceRootPath)),
                                            palette, richPieceLength);
    cachePieces(key, pieces);
    return pieces;
}

bool AssistantMessageRenderer::prepareRichTextPieces(const MessageTextItem *message, const QString &workspaceRootPath,
                                                     const QColor &codeBackground, const QColor &quoteBar,
                                                     const QColor &link, const QColor &tableRule)
{
    const QString content = message ? message->content() : QString();
    const MarkdownRichText::Palette palette{codeBackground, quoteBar, link, tableRule};
    const QString key = richTextKey(content, workspaceRootPath, palette);
    if (richTextPiecesCache().contains(key))
        return true;
    if (!m_piecesInBuild.contains(key)) {
        // The key goes in before the build starts, since a build that finishes at once removes it
        // within the call; added afterwards, it would stay and block later builds. While it is in
        // the set, repeated asks get false without starting a second worker.
        m_piecesInBuild.insert(key);
        buildRichTextPieces(key, content, workspaceRootPath, palette);
    }
    return false;
}

// Parameters are taken by value because the coroutine outlives the call: references to the
// caller's strings would dangle after the first suspension.
QCoro::Task<> AssistantMessageRenderer::buildRichTextPieces(QString key, QString content, QString workspaceRootPath,
                                                            MarkdownRichText::Palette palette)
{
    QPointer<AssistantMessageRenderer> self(this);
    // Finding the file paths to link scans the whole answer: it runs on the
    // worker too.
    auto work = [content = std::move(content), root = optionalRoot(workspaceRootPath), palette] {
        return styledPieces(MessageFileReferences::linkify(content, root), palette, richPieceLength);
    };
    QFuture<QStringList> built = QtConcurrent::run(std::move(work));
    // Only the work above runs on the worker. The coroutine resumes on the thread that awaited,
    // where the set and the cache can be touched without a lock.
    const QStringList pieces = co_await built;
    // The renderer may have been destroyed during the wait; no member may be used before this
    // check.
    if (!self)
        co_return;
    m_piecesInBuild.remove(key);
    cachePieces(key, pieces);
    // A build that finished at once resumes here inside the caller's binding,
    // which must not be told within itself.
    QMetaObject::invokeMethod(this, &AssistantMessageRenderer::richTextPiecesReady, Qt::QueuedConnection);
}

QStringList AssistantMessageRenderer::plainTextPieces(const QString &content, qsizetype minimumLength)
{
    // With a minimum of 2000, longest is 3000: a line end at offset 1999 to 3001 closes the piece,
    // making it 2000 to 3002 characters long. Without one, the line is cut inside, but not before
    // 3002 characters are there, so a line end still to come cannot change the choice.
    // minimumLength must be at least 1, as the search starts one character before it.
    const qsizetype longest = minimumLength * 3 / 2;
    QStringList pieces;
    qsizetype start = 0;
    while (content.size() >= start + minimumLength) {
        const qsizetype limit = start + longest;
        const qsizetype from = start + minimumLength - 1;
        // A line end just past the limit still closes the piece: cut before
        // it, the next piece would start with an empty line.
        const qsizetype lineEnd = QStringView(content).sliced(from, std::min(limit + 2, content.size()) - from).indexOf(u'\n');
        qsizetype cut = lineEnd >= 0 ? from + lineEnd + 1 : -1;
        // A boundary inside a line is known once the character after it is.
        if (cut < 0 && content.size() >= limit + 2)
            cut = cutInsideLine(content, start, start + minimumLength, limit);
        if (cut < 0)
            break;
        pieces.append(content.sliced(start, cut - start));
        start = cut;
    }
    // Appended even when empty, so the list has at least one piece: 2000 characters ending in a
    // line end give that piece and an empty one.
    pieces.append(content.sliced(start));
    return pieces;
}

QStringList AssistantMessageRenderer::settledAndTail(const QString &piece, qsizetype minimumLength)
{
    qsizetype settled = 0;
    for (;;) {
        // With a minimum of 300 and line ends at 310 and 700 in 900 characters, settled goes to
        // 311, then to 701, and the next search starts past the end. The parts are 701 and 199
        // characters long. A line end that closes the text is not taken, so the tail is never
        // empty.
        const qsizetype lineEnd = piece.indexOf(u'\n', settled + minimumLength - 1);
        if (lineEnd < 0 || lineEnd + 1 >= piece.size())
            break;
        settled = lineEnd + 1;
    }
    if (settled == 0)
        return {piece};
    return {piece.first(settled), piece.sliced(settled)};
}

qsizetype AssistantMessageRenderer::cutInsideLine(const QString &content, qsizetype start, qsizetype earliest,
                                                 qsizetype limit)
{
    // The space stays with the piece before the cut. The search stops short of limit, so wanted is
    // at most limit.
    const qsizetype space = QStringView(content).sliced(earliest, limit - earliest).lastIndexOf(u' ');
    const qsizetype wanted = space >= 0 ? earliest + space + 1 : limit;
    // Graphemes are told apart from the piece's start, itself a boundary, so
    // a run of regional indicators pairs as in the whole reply; a cluster
    // longer than the window is cut where the window ends.
    const qsizetype end = std::min(content.size(), limit + graphemeWindow);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, content.constData() + start, end - start);
    graphemes.setPosition(wanted - start);
    if (graphemes.isAtBoundary())
        return wanted;
    // Stepping back is preferred, as the text there is already known. Zero would mean an empty
    // piece and a caller loop that never advances, so a cluster reaching back to the piece's start
    // is passed forwards instead.
    if (const qsizetype previous = graphemes.toPreviousBoundary(); previous > 0)
        return start + previous;
    graphemes.setPosition(wanted - start);
    // A boundary is known once the whole character after it is.
    if (const qsizetype next = graphemes.toNextBoundary(); next > 0 && start + next + 2 <= end)
        return start + next;
    // The text ends inside the window, so the cluster may still grow: -1 makes the caller leave
    // the rest as its last piece until more arrives.
    if (end < limit + graphemeWindow)
        return -1;
    // A full window without a usable boundary forces a cut; moving back by one keeps a surrogate
    // pair whole.
    return content.at(limit).isLowSurrogate() ? limit - 1 : limit;
}

QString AssistantMessageRenderer::linkified(const QString &content, const QString &workspaceRootPath) const
{
    return MessageFileReferences::linkify(content, optionalRoot(workspaceRootPath));
}

// Drops only the fence lines, language tag included, and keeps the code between them:
// "a\n```cpp\nx\n```" becomes "a\nx". Indented fences count too, as each line is trimmed for the
// test.
QString AssistantMessageRenderer::strippingCodeFences(const QString &text) const
{
    if (!text.contains(QLatin1String("```")))
        return text;
    QStringList kept;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (!line.trimmed().startsWith(QLatin1String("```")))
            kept << line;
    }
    return kept.join(QLatin1Char('\n'));
}

bool AssistantMessageRenderer::openLink(const QString &link, const QString &workspaceRootPath, bool callerOpensFiles)
{
    const QUrl url(link);
    switch (linkAction(url)) {
    case LinkAction::OpenExternally:
        return QDesktopServices::openUrl(MarkdownLinkRule::externalUrl(url).value_or(QUrl()));
    case LinkAction::OpenFileReference: {
        const std::optional<QString> path = MessageFileReferences::path(link, optionalRoot(workspaceRootPath));
        if (!path)
            return false;
        if (callerOpensFiles) {
            // True here means the request was handed over; whether the receiver manages to open
            // the file is not reported back.
            emit fileReferenceRequested(*path);
            return true;
        }
        return FileOpener::shared().open(*path);
    }
    case LinkAction::Drop:
        break;
    }
    return false;
}
