/*
 * Builds the shell commands for cron jobs and reads what they print; nothing is run here. The
 * commands merge stderr into the output, so parseCronJobList first has cronJobListJSONString cut
 * the JSON out of other lines and then reads each job through parseCronJobDict. Absent or
 * unreadable output gives nullopt, which is distinct from an empty job list, and
 * cronJobLoadErrorMessage can quote such output to the user.
 */
#include "Features/Cron/Services/CronJobCommands.h"

#include "Platform/ShellQuote.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>

#include <limits>

namespace {

constexpr qsizetype errorQuoteLimit = 220;

bool mentionsError(const QString &text)
{
    return text.contains(QLatin1String("error"), Qt::CaseInsensitive);
}

QString textAt(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

// The first key holding a string wins, even an empty one; values of other types are passed over.
std::optional<QString> firstText(const QJsonObject &object, std::initializer_list<QString> keys)
{
    for (const QString &key : keys) {
        const QJsonValue value = object.value(key);
        if (value.isString())
            return value.toString();
    }
    return std::nullopt;
}

// A bracket alone is not enough, so a log line such as "[info] loading" does not start the block.
bool startsJsonBlock(const QString &line)
{
    const QString trimmed = line.trimmed();
    return trimmed == QLatin1String("[") || trimmed.startsWith(QLatin1String("[{"))
           || trimmed.startsWith(QLatin1String("[\"")) || trimmed.startsWith(QLatin1Char('{'));
}

// Takes either an object with a "jobs" array or a bare array; an object without "jobs" gives an
// empty list.
QList<CronJobInfo> jobsOf(const QJsonDocument &document)
{
    // A job that does not read, an element that is no object among them,
    // costs only itself.
    const QJsonArray jobs =
        document.isObject() ? document.object().value(QStringLiteral("jobs")).toArray() : document.array();
    QList<CronJobInfo> result;
    for (const QJsonValue &job : jobs) {
        if (auto info = job.isObject() ? CronJobCommands::parseCronJobDict(job.toObject()) : std::nullopt)
            result.append(std::move(*info));
    }
    return result;
}

} // namespace

const QString CronJobCommands::listCommand = QStringLiteral("orvane cron list --all --json 2>&1");

QString CronJobCommands::addCommand(const NewJob &job)
{
    // Both values are filled in by one arg call, so a "%2" in the job's name stays as typed. The
    // later options are appended for the same effect, each value through shellQuote.
    QString line = QStringLiteral("orvane cron add --name %1 --cron %2").arg(shellQuote(job.name), shellQuote(job.schedule));
    if (!job.timezone.isEmpty())
        line += QStringLiteral(" --tz ") + shellQuote(job.timezone);
    line += QStringLiteral(" --agent ") + shellQuote(job.agentId);
    line += QStringLiteral(" --session ") + shellQuote(job.sessionTarget);
    if (!job.message.isEmpty())
        line += QStringLiteral(" --message ") + shellQuote(job.message);
    return line + QStringLiteral(" --json 2>&1");
}

QString CronJobCommands::changeCommand(Change change, const QString &cronId)
{
    QString words;
    switch (change) {
    case Change::enable: words = QStringLiteral("orvane cron enable "); break;
    case Change::disable: words = QStringLiteral("orvane cron disable "); break;
    case Change::remove: words = QStringLiteral("orvane cron rm "); break;
    }
    return words + shellQuote(cronId) + QStringLiteral(" 2>&1");
}

QString CronJobCommands::successKey(Change change)
{
    switch (change) {
    case Change::enable: return QStringLiteral("dashboard.cron.toast.enabled");
    case Change::disable: return QStringLiteral("dashboard.cron.toast.disabled");
    case Change::remove: return QStringLiteral("dashboard.cron.toast.removed");
    }
    return {};
}

QString CronJobCommands::failureKey(Change change)
{
    switch (change) {
    case Change::enable: return QStringLiteral("dashboard.cron.toast.enableFailed");
    case Change::disable: return QStringLiteral("dashboard.cron.toast.disableFailed");
    case Change::remove: return QStringLiteral("dashboard.cron.toast.removeFailed");
    }
    return {};
}

// A "{" means that JSON was printed, where the word may be plain data: with a zero exit,
// {"name":"error check"} is a success. Absent output with a zero exit is one too.
bool CronJobCommands::addFailed(const std::optional<QString> &output, bool ranToZeroExit)
{
    return !ranToZeroExit || (output && mentionsError(*output) && !output->contains(QLatin1Char('{')));
}

// No JSON is asked for here, so the word "error" alone makes it a failure.
bool CronJobCommands::changeFailed(const std::optional<QString> &output, bool ranToZeroExit)
{
    return !ranToZeroExit || (output && mentionsError(*output));
}

std::optional<QString> CronJobCommands::cronJobListJSONString(const std::optional<QString> &output)
{
    if (!output)
        return std::nullopt;
    static const QRegularExpression ansi(QStringLiteral("\x1b\\[[0-9;]*[A-Za-z]"));
    // Colour codes go first, since one in front of "{" would hide the start of the block.
    const QStringList lines = QString(*output).remove(ansi).split(QLatin1Char('\n'));
    QString taken;
    bool inBlock = false;
    for (const QString &line : lines) {
        // Once begun, the block runs to the end of the output: of "Loading", "{", "}" the last two
        // lines are kept. Text after the JSON stays in too, and parseCronJobList then gives
        // nullopt.
        inBlock = inBlock || startsJsonBlock(line);
        if (inBlock)
            taken += line + QLatin1Char('\n');
    }
    taken = taken.trimmed();
    if (taken.isEmpty())
        return std::nullopt;
    return taken;
}

std::optional<QList<CronJobInfo>> CronJobCommands::parseCronJobList(const std::optional<QString> &output)
{
    const auto json = cronJobListJSONString(output);
    if (!json)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return jobsOf(document);
}

// Only a string id is required; the other fields have fallbacks. {"id":"a1","enabled":false} reads
// as name "a1" and status "disabled", with the remaining texts empty.
std::optional<CronJobInfo> CronJobCommands::parseCronJobDict(const QJsonObject &job)
{
    const QJsonValue idValue = job.value(QStringLiteral("id"));
    if (!idValue.isString())
        return std::nullopt;
    CronJobInfo info;
    info.id = QUuid::createUuid();
    info.cronId = idValue.toString();
    info.name = firstText(job, {QStringLiteral("name")}).value_or(info.cronId);

    const QJsonValue schedule = job.value(QStringLiteral("schedule"));
    // A schedule that is no object becomes an empty one here, so the time zone falls back to the
    // job's own "timezone".
    const QJsonObject scheduleObject = schedule.toObject();
    // The schedule may be an object with "expr" or the expression itself as a string.
    info.schedule = schedule.isObject() ? textAt(scheduleObject, QStringLiteral("expr")) : textAt(job, QStringLiteral("schedule"));
    info.timezone = firstText(scheduleObject, {QStringLiteral("tz")})
                        .value_or(textAt(job, QStringLiteral("timezone")));
    info.agentId = firstText(job, {QStringLiteral("agentId"), QStringLiteral("agent_id")}).value_or(QString());
    info.sessionTarget =
        firstText(job, {QStringLiteral("sessionTarget"), QStringLiteral("session_target")}).value_or(QString());
    info.message = firstText(job.value(QStringLiteral("payload")).toObject(), {QStringLiteral("message")})
                       .value_or(textAt(job, QStringLiteral("message")));

    const QJsonValue enabled = job.value(QStringLiteral("enabled"));
    info.enabled = enabled.isBool() ? enabled.toBool() : true;
    const QJsonObject state = job.value(QStringLiteral("state")).toObject();
    info.nextRun = formatTimestamp(state.value(QStringLiteral("nextRunAtMs")));
    info.lastRun = formatTimestamp(state.value(QStringLiteral("lastRunAtMs")));
    // A status sent by the core is kept even for a disabled job; the enabled flag only decides
    // when there is none.
    info.status = firstText(job, {QStringLiteral("status")})
                      .value_or(info.enabled ? QStringLiteral("idle") : QStringLiteral("disabled"));
    info.model = textAt(job, QStringLiteral("model"));
    return info;
}

QString CronJobCommands::formatTimestamp(const QJsonValue &value)
{
    // Four-digit years only: a time outside them is no run time (and a
    // double beyond 64 bits must never be converted).
    constexpr double earliest = -62135596800000.0; // 0001-01-01 UTC
    constexpr double latest = 253402300799999.0;   // 9999-12-31 23:59:59.999 UTC
    const double number = value.toDouble(std::numeric_limits<double>::quiet_NaN());
    // The range test is written as a negation so that NaN, which fails every comparison, is
    // refused as well.
    if (!value.isDouble() || !(number >= earliest && number <= latest))
        return {};
    const auto milliseconds = static_cast<qint64>(number);
    // Shown in local time with the seconds cut off: 90000 reads "1970-01-01 00:01" where local
    // time is UTC.
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::LocalTime).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString CronJobCommands::cronJobLoadErrorMessage(const std::optional<QString> &output)
{
    const QString trimmed = output.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Unable to read cron jobs. The command did not return JSON output.");
    // At most three lines are quoted, joined by spaces. The limit applies to the joined text, so
    // 500 characters become 220 and "...".
    QString quote = trimmed.split(QLatin1Char('\n')).mid(0, 3).join(QLatin1Char(' '));
    if (quote.size() > errorQuoteLimit)
        quote = quote.left(errorQuoteLimit) + QStringLiteral("...");
    return QStringLiteral("Unable to read cron jobs. ") + quote;
}
