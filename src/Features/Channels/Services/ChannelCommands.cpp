/*
 * Builds the shell lines for the core's channel commands and turns what they print into data or
 * messages. Status output goes through parseChannelStatus, which hands each line to
 * parseChannelLine and keeps those it accepts; sortedForDisplay then orders the list. Failed
 * changes go through failureText, which masks the secret in the command's output. The class holds
 * no state between calls.
 */
#include "Features/Channels/Services/ChannelCommands.h"

#include "Core/Command/CommandError.h"
#include "Platform/ShellQuote.h"
#include "Platform/TextBoundaries.h"

#include <QCollator>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString maskText = QStringLiteral("••••••");
const QLatin1String errorPrefix("error:");

bool isNoteLine(const QString &lowered)
{
    static const QStringList notes{QStringLiteral("warnings:"), QStringLiteral("tip:"), QStringLiteral("docs:"),
                                   QStringLiteral("usage:")};
    return std::any_of(notes.cbegin(), notes.cend(), [&](const QString &note) { return lowered.startsWith(note); });
}

QStringList tagsOf(const QString &tail)
{
    QStringList tags;
    for (const QString &piece : tail.split(QLatin1Char(',')))
        tags.append(trimmedOfSpacesAndTabs(piece).toLower());
    return tags;
}

// A later error tag replaces an earlier one. A bare "error:" still yields an error, with empty
// text, so the channel counts as failing.
std::optional<QString> lastError(const QStringList &tags)
{
    std::optional<QString> error;
    for (const QString &tag : tags) {
        if (tag.startsWith(errorPrefix))
            error = tag.mid(errorPrefix.size());
    }
    return error;
}

// Lower ranks come first. A channel that is not configured gets 2 whatever its linked flag says.
int rank(const ChannelInfo &channel)
{
    if (!channel.configured)
        return 2;
    return channel.linked ? 0 : 1;
}

} // namespace

// Error output is merged in, and sed then strips the colour sequences; a line that began with one
// would not start with "- " and would be dropped by the parser.
const QString ChannelCommands::statusCommand =
    QStringLiteral("orvane channels status 2>&1 | sed 's/\\x1b\\[[0-9;]*m//g'");

QString ChannelCommands::addCommand(const QString &channelKey, const QString &token, const QString &accountId,
                                    const QString &displayName)
{
    // The values go into one arg call on purpose: it fills all places in a single pass, so a token
    // that contains "%3" is left as it is. Chained calls would substitute inside it.
    QString line = QStringLiteral("orvane channels add --channel %1 --token %2 --account %3")
                       .arg(shellQuote(channelKey), shellQuote(token), shellQuote(accountId));
    const QString name = displayName.trimmed();
    if (!name.isEmpty())
        line += QStringLiteral(" --name ") + shellQuote(name);
    return line + QStringLiteral(" 2>&1");
}

QString ChannelCommands::removeCommand(const QString &channelKey, const QString &accountId)
{
    return QStringLiteral("orvane channels remove --channel %1 --account %2 --delete 2>&1")
        .arg(shellQuote(channelKey), shellQuote(accountId));
}

bool ChannelCommands::changeSucceeded(const ShellResult &result)
{
    return result.succeeded();
}

QString ChannelCommands::masked(const QString &output, const QString &secret)
{
    // Replacing an empty text would match between all characters and scatter the mask through the
    // output.
    if (secret.isEmpty())
        return output;
    return QString(output).replace(secret, maskText);
}

QString ChannelCommands::failureText(const ShellResult &result, const QString &secret)
{
    // Printed output wins, even after a time-out. Only when it is missing or blank does the text
    // name the time-out or else the exit status.
    const QString output = result.output.value_or(QString()).trimmed();
    if (!output.isEmpty())
        return masked(output, secret);
    if (result.timedOut)
        return CommandError::timeout().localizedDescription();
    return CommandError::executionFailed(QStringLiteral("exit status %1").arg(result.exitStatus)).localizedDescription();
}

QList<ChannelInfo> ChannelCommands::parseChannelStatus(const std::optional<QString> &output)
{
    if (!output)
        return {};
    // A "\r\n" counts as two breaks here, which does no harm: parseChannelLine rejects the empty
    // line between them.
    static const QRegularExpression newline(QStringLiteral("[\\n\\r\\x{2028}\\x{2029}\\x0b\\x0c\\x85]"));
    QList<ChannelInfo> channels;
    for (const QString &line : output->split(newline)) {
        if (auto channel = parseChannelLine(line))
            channels.append(std::move(*channel));
    }
    return channels;
}

// Reads an entry such as "- Google Chat work: enabled, configured" into the name "Google Chat",
// the account "work" and two tags. Lines of any other shape give nothing.
std::optional<ChannelInfo> ChannelCommands::parseChannelLine(const QString &line)
{
    const QString trimmed = trimmedOfSpacesAndTabs(line);
    if (isNoteLine(trimmed.toLower()) || !trimmed.startsWith(QLatin1String("- ")))
        return std::nullopt;
    const QString body = trimmed.mid(2);
    // The first colon ends the name and account; later ones, as in "error:token rejected", stay in
    // the tail.
    const qsizetype colon = body.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    const QString head = trimmedOfSpacesAndTabs(body.left(colon));
    if (head.isEmpty())
        return std::nullopt; // a channel without a name is none to list
    const QString tail = trimmedOfSpacesAndTabs(body.mid(colon + 1));
    const QString loweredTail = tail.toLower();
    // This keeps other bulleted lines that hold a colon from being listed as channels.
    if (!loweredTail.contains(QLatin1String("enabled")) && !loweredTail.contains(QLatin1String("disabled")))
        return std::nullopt;

    ChannelInfo channel;
    channel.id = QUuid::createUuid();
    QStringList words = head.split(QLatin1Char(' '));
    // A single word is the channel's name and stands for its default account. With more words, the
    // last is the account, so a name may contain blanks.
    if (words.size() < 2) {
        channel.name = head;
        channel.account = QStringLiteral("default");
    } else {
        channel.account = words.takeLast();
        channel.name = words.join(QLatin1Char(' '));
    }
    channel.statusTags = tagsOf(tail);
    const QStringList &tags = channel.statusTags;
    channel.enabled = tags.contains(QLatin1String("enabled"));
    // The list is searched for whole tags, so "not configured" never counts as "configured"; when
    // both appear, the negative one wins.
    channel.configured = tags.contains(QLatin1String("configured")) && !tags.contains(QLatin1String("not configured"));
    // "configured" alone is enough to count as linked, so an entry that prints no link state is
    // shown as connected. "configured, not linked" gives configured without linked.
    channel.linked = !tags.contains(QLatin1String("not linked"))
                     && (tags.contains(QLatin1String("linked")) || tags.contains(QLatin1String("configured")));
    channel.error = lastError(tags);
    return channel;
}

QList<ChannelInfo> ChannelCommands::sortedForDisplay(QList<ChannelInfo> channels)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The sort is stable, so channels of equal rank whose names compare equal, such as two
    // accounts of one platform, keep their output order.
    std::stable_sort(channels.begin(), channels.end(), [&collator](const ChannelInfo &a, const ChannelInfo &b) {
        if (rank(a) != rank(b))
            return rank(a) < rank(b);
        return collator.compare(a.name, b.name) < 0;
    });
    return channels;
}
