/*
 * Converts between a job's session target and the agent and chat it names. parse takes such a text
 * apart and refuses what does not fit; dedicatedTarget builds the form that parse reads back.
 */
#include "Features/Cron/Models/CronConversationBinding.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const QString sessionPrefix = QStringLiteral("session:");
const QString mainAgent = QStringLiteral("main");

// Compared with case, after parse has trimmed the text.
bool isCoreWord(const QString &target)
{
    return target.isEmpty() || target == QLatin1String("isolated") || target == mainAgent
           || target == QLatin1String("current");
}

// The standard 8-4-4-4-12 form only; QUuid alone would also take braces.
std::optional<QUuid> standardUuid(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

} // namespace

std::optional<CronConversationBinding::Conversation> CronConversationBinding::parse(const QString &sessionTarget)
{
    QString target = sessionTarget.trimmed();
    if (isCoreWord(target))
        return std::nullopt;
    if (target.startsWith(sessionPrefix))
        target = target.mid(sessionPrefix.size());
    // The first piece must be "agent" and the last the UUID; what lies between is the agent id,
    // which may itself hold colons. "agent:ops:team:<uuid>" gives "ops:team", and "agent::<uuid>"
    // gives "main".
    const QStringList pieces = target.split(QLatin1Char(':'));
    if (pieces.size() < 3 || pieces.first().toLower() != QLatin1String("agent"))
        return std::nullopt;
    const auto sessionId = standardUuid(pieces.last());
    if (!sessionId)
        return std::nullopt;
    const QString agentId = pieces.mid(1, pieces.size() - 2).join(QLatin1Char(':'));
    return Conversation{agentId.isEmpty() ? mainAgent : agentId, *sessionId};
}

QString CronConversationBinding::dedicatedTarget(const QString &agentId, const QUuid &sessionId)
{
    const QString agent = agentId.trimmed().toLower();
    // Both values go into one arg call, so a "%2" inside the agent id is not replaced.
    return QStringLiteral("session:agent:%1:%2")
        .arg(agent.isEmpty() ? mainAgent : agent, sessionId.toString(QUuid::WithoutBraces).toLower());
}
