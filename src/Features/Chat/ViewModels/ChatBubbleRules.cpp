/*
 * Turns values handed over from QML into display answers and keeps nothing between calls. Run
 * phases arrive as loose variants and pass through phaseOf first, so an undefined or out-of-range
 * one reaches the streaming test and WorkStatusLabel as no phase at all. Labels, icons and the
 * media scan are delegated to the model helpers. The file tests look at the disk on each call,
 * while copyText, openWithSystem and revealInFileManager act on the desktop.
 */
#include "Features/Chat/ViewModels/ChatBubbleRules.h"

#include "Features/Chat/Models/MessageFileKinds.h"
#include "Features/Chat/Models/MessageMediaLinks.h"
#include "Features/Chat/Models/WorkStatusLabel.h"
#include "Features/Chat/ViewModels/ChatTimelineListModel.h"
#include "Features/Chat/Views/VideoThumbnailProvider.h"
#include "Features/Markdown/MarkdownSyntax.h"
#include "Platform/FileOpener.h"

#include <QClipboard>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>

namespace {

using Model = ChatTimelineListModel;

// toInt reports failure for an undefined or non-numeric variant, and the range check keeps the
// cast from producing a value outside the enum. The upper bound is cancelled, so a case added
// after it would be turned away here until the bound moves too.
std::optional<ChatRunPhase::Case> phaseOf(const QVariant &runPhase)
{
    bool ok = false;
    const int value = runPhase.toInt(&ok);
    if (!runPhase.isValid() || !ok || value < 0 || value > int(ChatRunPhase::Case::cancelled))
        return std::nullopt;
    // Model::RunPhase lists its cases in ChatRunPhase::Case's order.
    return static_cast<ChatRunPhase::Case>(value);
}

bool isUser(int role)
{
    return role == int(Model::MessageRole::User);
}

// A default-constructed QFont is the application's font, and just its size is replaced. Qt ignores
// a pixel size of zero or less, which leaves the default size in place.
QFontMetricsF fontMetrics(int pixelSize)
{
    QFont font;
    font.setPixelSize(pixelSize);
    return QFontMetricsF(font);
}

} // namespace

ChatBubbleRules::ChatBubbleRules(QObject *parent)
    : QObject(parent)
{
}

// A run that has not ended settles the answer at once. A terminal phase, or none, does not mean
// no: the draft flag and the task status are still asked, so a finished run with isStreamingDraft
// set counts as streaming.
bool ChatBubbleRules::isStreamingState(int role, const QVariant &runPhase, bool isStreamingDraft, int taskStatus)
{
    if (isUser(role))
        return false;
    if (const auto phase = phaseOf(runPhase); phase && !ChatRunPhase::of(*phase).isTerminal())
        return true;
    return isStreamingDraft || taskStatus == int(Model::TaskStatus::Loading)
           || taskStatus == int(Model::TaskStatus::Background);
}

bool ChatBubbleRules::showsTopWorkStatus(int role, bool isStreaming, const QDateTime &completedAt)
{
    return !isUser(role) && (isStreaming || completedAt.isValid());
}

bool ChatBubbleRules::canActivateRichMarkdown(int role, bool isStreaming, bool allowsRichMarkdown, bool activated,
                                              const QString &content)
{
    // The flags come before the text, so the two content scans are skipped for rows that cannot
    // get the offer.
    if (isUser(role) || isStreaming || allowsRichMarkdown || activated)
        return false;
    return MarkdownSyntax::containsMathSyntax(content) || MarkdownSyntax::containsHtmlBlockTag(content);
}

QString ChatBubbleRules::formatTimestamp(const QDateTime &timestamp)
{
    if (!timestamp.isValid())
        return {};
    // Converted before the dates are compared, because the day can differ: 23:30 UTC on 4 March is
    // 01:30 on 5 March at UTC+2, shown as "01:30" on that day and as "03-05 01:30" from the next
    // day on.
    const QDateTime local = timestamp.toLocalTime();
    const bool today = local.date() == QDate::currentDate();
    return local.toString(today ? QStringLiteral("HH:mm") : QStringLiteral("MM-dd HH:mm"));
}

qreal ChatBubbleRules::textAdvance(const QString &text, int pixelSize)
{
    return fontMetrics(pixelSize).horizontalAdvance(text);
}

qreal ChatBubbleRules::lineHeight(int pixelSize)
{
    return fontMetrics(pixelSize).height();
}

QList<QUrl> ChatBubbleRules::scanMediaUrls(const MessageTextItem *message)
{
    return message ? MessageMediaLinks::scanMediaUrls(message->content()) : QList<QUrl>();
}

QString ChatBubbleRules::trimmedDraft(const QString &draft)
{
    return draft.trimmed();
}

QVariantMap ChatBubbleRules::statusLabel(const QVariant &runPhase, bool cancellationRequested,
                                         const QVariant &attempt, const QVariant &maxAttempts)
{
    // An undefined attempt or maximum becomes 0 through toLongLong.
    const WorkStatusLabel label = WorkStatusLabel::forRun(phaseOf(runPhase), cancellationRequested,
                                                          attempt.toLongLong(), maxAttempts.toLongLong());
    return {{QStringLiteral("text"), label.text}, {QStringLiteral("symbol"), label.symbol}};
}

bool ChatBubbleRules::offersRetry(const QVariant &runPhase)
{
    return WorkStatusLabel::offersRetry(phaseOf(runPhase));
}

bool ChatBubbleRules::countsLiveTime(const QVariant &runPhase, bool isStreamingDraft, const QDateTime &start,
                                     const QDateTime &end)
{
    return WorkStatusLabel::countsLiveTime(phaseOf(runPhase), isStreamingDraft, start, end);
}

QString ChatBubbleRules::durationText(const QDateTime &start, const QDateTime &end, const QDateTime &now)
{
    return WorkStatusLabel::durationText(start, end, now);
}

ChatBubbleRules::ThumbnailKind ChatBubbleRules::thumbnailKind(const QUrl &url)
{
    // Converts by number, so ThumbnailKind has to list its cases in the order of the
    // MessageFileKinds enum.
    return static_cast<ThumbnailKind>(MessageFileKinds::thumbnailKind(url));
}

QString ChatBubbleRules::thumbnailIcon(const QUrl &url)
{
    return MessageFileKinds::thumbnailIcon(url);
}

bool ChatBubbleRules::previewIsImage(const QUrl &url)
{
    return MessageFileKinds::previewIsImage(url);
}

QString ChatBubbleRules::previewIcon(const QUrl &url)
{
    return MessageFileKinds::previewIcon(url);
}

QString ChatBubbleRules::previewTypeLabel(const QUrl &url)
{
    return MessageFileKinds::previewTypeLabel(url);
}

QString ChatBubbleRules::fileChipIcon(const QString &path)
{
    return MessageFileKinds::fileChipIcon(path);
}

QString ChatBubbleRules::fileName(const QString &path)
{
    // Works on the text alone, without the disk; a path that ends in a slash has an empty name.
    return QFileInfo(path).fileName();
}

QString ChatBubbleRules::urlFileName(const QUrl &url)
{
    // path() leaves out the query and is percent-decoded, so a URL ending in a%20b.png?v=2 gives
    // "a b.png".
    return QFileInfo(url.path()).fileName();
}

QString ChatBubbleRules::localPath(const QUrl &url)
{
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

QString ChatBubbleRules::mediaTime(double seconds)
{
    return MessageFileKinds::mediaTime(seconds);
}

QString ChatBubbleRules::videoThumbnailSource(const QUrl &url)
{
    return VideoThumbnailProvider::imageSource(url);
}

// False for a missing path, a folder or a URL that is not local. isFile and isDir both follow
// symbolic links, so a link is judged here and in isExistingFolder by its target.
bool ChatBubbleRules::isExistingFile(const QUrl &url)
{
    return url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile();
}

bool ChatBubbleRules::isExistingFolder(const QUrl &url)
{
    return url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir();
}

void ChatBubbleRules::copyText(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text);
    }
}

bool ChatBubbleRules::openWithSystem(const QString &path)
{
    return FileOpener::shared().open(path);
}

bool ChatBubbleRules::revealInFileManager(const QString &path)
{
    return FileOpener::shared().reveal(path);
}
