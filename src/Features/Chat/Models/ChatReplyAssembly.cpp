/*
 * Splits text that grows while a reply streams into the part already shown as progress and the
 * rest, by cutting a known prefix off the front. Both cuts rely on startsWithWhole, which refuses
 * a prefix that ends inside a grapheme. The progress path alone falls back to the longest common
 * prefix when the two texts have diverged. The two list functions change the caller's events in
 * place.
 */
#include "Features/Chat/Models/ChatReplyAssembly.h"

#include <QTextBoundaryFinder>

namespace {

// `prefix` is a whole-character prefix of `text`.
bool startsWithWhole(const QString &text, const QString &prefix)
{
    if (!text.startsWith(prefix))
        return false;
    if (prefix.isEmpty() || prefix.size() == text.size())
        return true;
    // startsWith also holds when the prefix ends inside a character: "e" begins "e" plus a
    // combining accent, but position 1 is no grapheme boundary there, so the match is refused.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(prefix.size());
    return finder.isAtBoundary();
}

qsizetype commonPrefixLength(const QString &a, const QString &b)
{
    qsizetype length = 0;
    const qsizetype limit = std::min(a.size(), b.size());
    while (length < limit && a[length] == b[length])
        ++length;
    if (length == 0)
        return 0;
    // Back off to the start of a character both texts share whole.
    QTextBoundaryFinder finderA(QTextBoundaryFinder::Grapheme, a);
    QTextBoundaryFinder finderB(QTextBoundaryFinder::Grapheme, b);
    while (length > 0) {
        finderA.setPosition(length);
        finderB.setPosition(length);
        if (finderA.isAtBoundary() && finderB.isAtBoundary())
            break;
        --length;
    }
    return length;
}

} // namespace

namespace ChatReplyAssembly {

QString normalized(const QString &text)
{
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return result.trimmed();
}

QString uncommittedWorkingProgressText(const QString &accumulatedText, const QString &committedWorkingText)
{
    if (accumulatedText.isEmpty())
        return {};
    if (committedWorkingText.isEmpty())
        return normalized(accumulatedText);
    if (startsWithWhole(accumulatedText, committedWorkingText))
        return normalized(accumulatedText.mid(committedWorkingText.size()));
    // The committed text is no longer a prefix, so just the shared start is dropped: "abcX"
    // against "abcY" leaves "X".
    const qsizetype common = commonPrefixLength(accumulatedText, committedWorkingText);
    return normalized(common > 0 ? accumulatedText.mid(common) : accumulatedText);
}

void appendProgressActivityText(const QString &text, QList<ChatActivityEvent> &events)
{
    const QString progress = normalized(text);
    if (progress.isEmpty())
        return;
    // Compared with the last entry alone, so the same text is added again once another entry has
    // come between.
    if (!events.isEmpty() && events.last().kind == ChatActivityEvent::Kind::progressUpdate
        && events.last().detail == progress)
        return;
    events.append(ChatActivityEvent(ChatActivityEvent::Kind::progressUpdate, 1, {progress}, events.size()));
}

void mergeActivityEvent(const GatewayActivityEvent &event, QList<ChatActivityEvent> &events)
{
    const ChatActivityEvent::Kind kind = event.kind;
    for (qsizetype index = 0; index < events.size(); ++index) {
        const ChatActivityEvent &existing = events[index];
        if (existing.kind != kind)
            continue;
        QStringList details = existing.details;
        if (event.detail)
            details.append(*event.detail);
        // The entry is rebuilt with a count one higher. A report without a detail still raises it,
        // so the count can exceed the number of details.
        events[index] = ChatActivityEvent(kind, existing.count + 1, details, index);
        return;
    }
    const QStringList details = event.detail ? QStringList{*event.detail} : QStringList{};
    events.append(ChatActivityEvent(kind, 1, details, events.size()));
}

QString visibleAssistantText(const QString &text, const QString &committedWorkingText)
{
    // Without a whole-character match the text goes back untouched, not even trimmed.
    if (!committedWorkingText.isEmpty() && startsWithWhole(text, committedWorkingText))
        return text.mid(committedWorkingText.size()).trimmed();
    return text;
}

} // namespace ChatReplyAssembly
