/*
 * Checks the scheduled-job logic without a window or a running core: literal command output,
 * session targets and form values go into the cron services and view models, and the results are
 * compared field by field. Many tests are table-driven: Qt Test calls the `_data` function first,
 * then runs the slot of the same name once for each row, and the slot fetches its columns by name.
 * The job JSON and the UUID at the top are shared by many rows, so changing either one moves
 * expectations far below. Two probes at the top hand the list models to a shared check of keyed
 * refreshes.
 */
#include "Features/Cron/Models/CronConversationBinding.h"
#include "Features/Cron/Models/CronConversationHistory.h"
#include "Features/Cron/Models/CronJobStatusColor.h"
#include "Features/Cron/Services/CronJobCommands.h"
#include "Features/Cron/ViewModels/AddCronJobDraft.h"
#include "Features/Cron/ViewModels/CronAgentChoiceListModel.h"
#include "Features/Cron/ViewModels/CronJobListModel.h"
#include "Features/Cron/ViewModels/CronJobsViewModel.h"
#include "KeyedListModelCheck.h"
#include "Localization/I18n.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Must stay in lower case and without braces, because expected targets are built by appending it
// unchanged. The upper-case and braced forms are made from it in the binding rows.
const QString uuidText = u"8c1f2a60-7b9e-4c1d-a3f2-0e4b5c6d7e8f"_s;
// Holds no agent, target, message or state, so rows built on it say nothing about those fields. It
// is spliced into larger texts with `arg()`, which need a `%1` to receive it.
const QString jobJson = uR"({"id": "j1", "name": "Daily", "schedule": {"kind": "cron", "expr": "0 9 * * *"}})"_s;

// Malformed text becomes an empty object, and a rejected job becomes a default-constructed one, so
// a broken literal shows up as a wrong field in the caller and not as a failure here.
CronJobInfo jobFrom(const QString &json)
{
    const auto job = CronJobCommands::parseCronJobDict(QJsonDocument::fromJson(json.toUtf8()).object());
    return job.value_or(CronJobInfo{});
}

// Keeps the order of the jobs, so comparing two lists also checks that parsing did not reorder
// them.
QStringList cronIds(const QList<CronJobInfo> &jobs)
{
    QStringList ids;
    for (const CronJobInfo &job : jobs)
        ids.append(job.cronId);
    return ids;
}

// Sets the text alone and leaves the other fields at their defaults, so the hydration results
// below can depend on nothing but the text.
GatewayAssistantMessageSnapshot reply(const QString &text)
{
    GatewayAssistantMessageSnapshot snapshot;
    snapshot.text = text;
    return snapshot;
}

// Rows follow the core's job id, whatever row id a load gives them.
KeyedListModelProbe cronJobs(QObject *owner)
{
    // The owner deletes the model. The lambda below keeps a raw pointer, so the probe must not be
    // used after the owner is gone.
    auto *model = new CronJobListModel(owner);
    return {model,
            [model](const QList<KeyedRow> &rows) {
                QList<CronJobInfo> jobs;
                for (const KeyedRow &row : rows) {
                    CronJobInfo job;
                    // A new id on every load imitates parsing, which also makes a new row id each
                    // time. A model that matched rows by this id would see each refresh as a full
                    // replacement.
                    job.id = QUuid::createUuid();
                    job.cronId = row.key;
                    // The key is stored here as well because the probe reads keys back through
                    // AgentIdRole. JobIdRole would return the row id, which changes with each
                    // load.
                    job.agentId = row.key;
                    job.name = row.text;
                    jobs.append(job);
                }
                model->setJobs(jobs);
            },
            CronJobListModel::AgentIdRole, CronJobListModel::NameRole};
}

KeyedListModelProbe cronAgentChoices(QObject *owner)
{
    // Here the agent id is both the key and the value the probe reads back, so one field is
    // enough, unlike in the job probe.
    auto *model = new CronAgentChoiceListModel(owner);
    return {model,
            [model](const QList<KeyedRow> &rows) {
                QList<AgentOption> agents;
                for (const KeyedRow &row : rows)
                    agents.append(AgentOption{row.key, row.text, {}, {}, {}, {}});
                model->setAgents(agents);
            },
            CronAgentChoiceListModel::AgentIdRole, CronAgentChoiceListModel::NameRole};
}

} // namespace

// Reading the core's job list, the job rules and the session targets.
class tst_CronJobList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listOutput_data()
    {
        // `loads` separates a list that was read and is empty from output that could not be read.
        // `ids` is compared only when `loads` is true.
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QStringList>("ids");

        QTest::newRow("object with jobs") << u"{\"jobs\": [%1]}"_s.arg(jobJson) << true << QStringList{u"j1"_s};
        // The colour codes themselves contain `[`, so a reader that took the first bracket as the
        // start of an array would fail on this row.
        QTest::newRow("warnings before the JSON")
            << u"\x1b[33mWarning: plugin slow\x1b[0m\nConfig warnings: none\n{\n  \"jobs\": [%1]\n}"_s.arg(jobJson)
            << true << QStringList{u"j1"_s};
        QTest::newRow("bare array, bracket alone") << u"[\n%1\n]"_s.arg(jobJson) << true << QStringList{u"j1"_s};
        QTest::newRow("bare array on one line") << u"[%1]"_s.arg(jobJson) << true << QStringList{u"j1"_s};
        QTest::newRow("empty jobs") << u"{\"jobs\": []}"_s << true << QStringList{};
        // A stray number in the array is skipped, and the jobs around it survive.
        QTest::newRow("an element that is no object costs only itself") << u"{\"jobs\": [%1, 3]}"_s.arg(jobJson) << true << QStringList{u"j1"_s};
        // A readable object that lacks the `jobs` key counts as an empty list, not as a failed
        // load.
        QTest::newRow("object without jobs") << u"{\"count\": 0}"_s << true << QStringList{};
        // The numeric id 7 is not converted to text. That entry and the one without an id are both
        // dropped, which leaves only j1.
        QTest::newRow("job without text id dropped")
            << u"{\"jobs\": [{\"id\": 7}, %1, {\"name\": \"x\"}]}"_s.arg(jobJson) << true << QStringList{u"j1"_s};
        // Text is tolerated before the JSON but not after it: one trailing line makes the whole
        // output unreadable.
        QTest::newRow("text after the JSON") << u"{\"jobs\": []}\nDone."_s << false << QStringList{};
        // The two characters alone do not count as a list, although `{"jobs": []}` loads as an
        // empty one and a one-line array holding a job loads too.
        QTest::newRow("one-line empty array") << u"[]"_s << false << QStringList{};
        QTest::newRow("plain text") << u"Error: gateway not running"_s << false << QStringList{};
        QTest::newRow("nothing") << QString() << false << QStringList{};
    }

    void listOutput()
    {
        QFETCH(QString, output);
        QFETCH(bool, loads);
        QFETCH(QStringList, ids);
        // A QString column cannot hold "no output", so a null string stands for it and becomes
        // nullopt here. An empty string that is not null would still reach the parser as text.
        const auto jobs = CronJobCommands::parseCronJobList(output.isNull() ? std::nullopt : std::optional(output));
        QCOMPARE(jobs.has_value(), loads);
        if (jobs)
            QCOMPARE(cronIds(*jobs), ids);
    }

    void jobFields()
    {
        // Gives some facts twice to fix which one wins: `schedule.tz` beats the outer `timezone`,
        // and `payload.message` beats the outer `message`. The last run has a fraction of a
        // millisecond and must still yield a date.
        const CronJobInfo full = jobFrom(uR"({"id": "j1", "name": "Morning",
            "schedule": {"expr": "0 9 * * *", "tz": "Asia/Shanghai"}, "timezone": "UTC",
            "agentId": "writer", "sessionTarget": "isolated", "payload": {"message": "Hi"}, "message": "ignored",
            "enabled": true, "status": "running", "model": "p/m",
            "state": {"nextRunAtMs": 1767315600000, "lastRunAtMs": 1767229200000.5}})"_s);
        QCOMPARE(full.cronId, u"j1"_s);
        QCOMPARE(full.schedule, u"0 9 * * *"_s);
        QCOMPARE(full.timezone, u"Asia/Shanghai"_s);
        QCOMPARE(full.agentId, u"writer"_s);
        QCOMPARE(full.sessionTarget, u"isolated"_s);
        QCOMPARE(full.message, u"Hi"_s);
        QCOMPARE(full.status, u"running"_s);
        QCOMPARE(full.model, u"p/m"_s);
        // The expected text is computed in local time too, so the comparison holds in whatever
        // zone the machine uses.
        QCOMPARE(full.nextRun,
                 QDateTime::fromMSecsSinceEpoch(1767315600000, Qt::LocalTime).toString(u"yyyy-MM-dd HH:mm"_s));
        QVERIFY(!full.lastRun.isEmpty());

        // Each field takes its second source here: the name falls back to the id, and the agent
        // and target come from the snake_case keys. A schedule object without `expr` gives no
        // schedule, a disabled job without a status reads "disabled", and a next run that is text
        // gives no date.
        const CronJobInfo fallbacks = jobFrom(uR"({"id": "j2", "schedule": {"tz": "UTC"}, "agent_id": "ops",
            "session_target": "main", "message": "Plain", "enabled": false, "state": {"nextRunAtMs": "soon"}})"_s);
        QCOMPARE(fallbacks.name, u"j2"_s);
        QCOMPARE(fallbacks.schedule, QString());
        QCOMPARE(fallbacks.timezone, u"UTC"_s);
        QCOMPARE(fallbacks.agentId, u"ops"_s);
        QCOMPARE(fallbacks.sessionTarget, u"main"_s);
        QCOMPARE(fallbacks.message, u"Plain"_s);
        QCOMPARE(fallbacks.status, u"disabled"_s);
        QCOMPARE(fallbacks.nextRun, QString());

        // The schedule may also be a plain string, and then the zone comes from the outer key. A
        // job that does not mention `enabled` counts as enabled, and its missing status reads
        // "idle".
        const CronJobInfo flat = jobFrom(u"{\"id\": \"j3\", \"schedule\": \"*/5 * * * *\", \"timezone\": \"UTC\"}"_s);
        QCOMPARE(flat.schedule, u"*/5 * * * *"_s);
        QCOMPARE(flat.timezone, u"UTC"_s);
        QVERIFY(flat.enabled);
        QCOMPARE(flat.status, u"idle"_s);
        QCOMPARE(flat.lastRun, QString());
        // Each reading makes a new row id.
        QVERIFY(jobFrom(jobJson).id != jobFrom(jobJson).id);
    }

    void runTimesReadInTheMachineZone_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("shown");
        // 2026-01-02 01:00 UTC: a 09:00 job of Asia/Shanghai.
        QTest::newRow("Shanghai") << QByteArray("Asia/Shanghai") << u"2026-01-02 09:00"_s;
        // New York is five hours behind UTC in January, so 01:00 becomes 20:00 of the day before.
        // The row therefore checks the date as well as the hour.
        QTest::newRow("New York") << QByteArray("America/New_York") << u"2026-01-01 20:00"_s;
        QTest::newRow("UTC") << QByteArray("UTC") << u"2026-01-02 01:00"_s;
    }

    void runTimesReadInTheMachineZone()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, shown);
        // qgetenv returns an empty array both for an unset and for an empty variable, so the next
        // line asks separately whether TZ was set.
        const QByteArray previous = qgetenv("TZ");
        const bool hadZone = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", zone);
        // The text is taken while the zone is changed but compared only after TZ is restored.
        // QCOMPARE leaves the slot on failure, and an earlier comparison would pass the changed
        // zone on to later tests.
        const QString formatted = CronJobCommands::formatTimestamp(QJsonValue(1767315600000.0));
        if (hadZone)
            qputenv("TZ", previous);
        else
            qunsetenv("TZ");
        QCOMPARE(formatted, shown);
    }

    // A time beyond four-digit years shows no date.
    void outOfRangeRunTimesShowNoDate_data()
    {
        QTest::addColumn<double>("milliseconds");
        QTest::addColumn<bool>("shown");
        QTest::newRow("1e300") << 1e300 << false;
        QTest::newRow("-1e300") << -1e300 << false;
        // A signed 64-bit integer ends near 9.22e18, so this value cannot be converted to one. The
        // range has to be checked while the number is still a double.
        QTest::newRow("just past 64 bits") << 9.3e18 << false;
        // One day is added to the first UTC moment of year 10000, so the local date is past year
        // 9999 even in zones behind UTC.
        QTest::newRow("year 10000") << 253402300800000.0 + 86400000.0 << false;
        // This is the start of 31 December 9999 in UTC, so zones ahead of UTC are still in year
        // 9999. Together with the row above it keeps the limit independent of the machine's zone.
        QTest::newRow("year 9999") << 253402214400000.0 << true;
        // Zero is a real time and must not be taken for a missing value.
        QTest::newRow("epoch") << 0.0 << true;
    }

    void outOfRangeRunTimesShowNoDate()
    {
        QFETCH(double, milliseconds);
        QFETCH(bool, shown);
        const QString formatted = CronJobCommands::formatTimestamp(QJsonValue(milliseconds));
        QCOMPARE(!formatted.isEmpty(), shown);
        // Only the shape of the text is checked, because the hour, and near midnight the day,
        // depend on the local zone.
        if (shown)
            QVERIFY2(QRegularExpression(u"^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}$"_s).match(formatted).hasMatch(),
                     qPrintable(formatted));
    }

    void loadErrorText_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("text");
        const QString prefix = u"Unable to read cron jobs. "_s;
        // Output of nothing but white space is treated as no output and gets a fixed sentence.
        QTest::newRow("nothing") << u"  \n"_s << prefix + u"The command did not return JSON output."_s;
        // The first three lines are joined with spaces, and the fourth is dropped.
        QTest::newRow("three of four lines") << u"a\nb\nc\nd"_s << prefix + u"a b c"_s;
        const QString long400(400, u'x');
        // The cut comes at 220 characters and the dots are added after it, so 400 characters
        // become 223 behind the prefix.
        QTest::newRow("400 characters") << long400 << prefix + long400.left(220) + u"..."_s;
    }

    void loadErrorText()
    {
        QFETCH(QString, output);
        QFETCH(QString, text);
        QCOMPARE(CronJobCommands::cronJobLoadErrorMessage(output), text);
    }

    void bindingParse_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("dedicated");
        QTest::addColumn<QString>("agentId");

        QTest::newRow("session prefix") << u"session:agent:main:"_s + uuidText << true << u"main"_s;
        QTest::newRow("without prefix") << u"agent:main:"_s + uuidText << true << u"main"_s;
        // The UUID is the last piece and everything between it and the first piece is the agent,
        // so an agent id may contain colons.
        QTest::newRow("agent with colons") << u"agent:ops:team:"_s + uuidText << true << u"ops:team"_s;
        QTest::newRow("empty agent piece") << u"agent::"_s + uuidText << true << u"main"_s;
        // White space around the target is ignored, and the first piece and the UUID match in
        // either case. The agent keeps its capitals: "Writer" is not lower-cased by parsing.
        QTest::newRow("upper-case first piece and UUID") << u" AGENT:Writer:"_s + uuidText.toUpper() + u"\n"_s
                                                         << true << u"Writer"_s;
        QTest::newRow("core word") << u"isolated"_s << false << QString();
        QTest::newRow("capital Main") << u"Main"_s << false << QString();
        QTest::newRow("not a UUID") << u"session:agent:main:1234"_s << false << QString();
        // QUuid::fromString accepts braces, so calling it alone would let this target through. The
        // piece must be the bare form.
        QTest::newRow("braced UUID") << u"agent:main:{"_s + uuidText + u"}"_s << false << QString();
        QTest::newRow("other first piece") << u"user:main:"_s + uuidText << false << QString();
        QTest::newRow("empty") << QString() << false << QString();
    }

    void bindingParse()
    {
        QFETCH(QString, target);
        QFETCH(bool, dedicated);
        QFETCH(QString, agentId);
        const auto conversation = CronConversationBinding::parse(target);
        QCOMPARE(conversation.has_value(), dedicated);
        if (conversation) {
            QCOMPARE(conversation->agentId, agentId);
            // Each row that parses uses the same UUID in some spelling, so the expected id needs
            // no column.
            QCOMPARE(conversation->sessionId, QUuid::fromString(uuidText));
        }
    }

    void dedicatedTargetIsLowerCased()
    {
        const QUuid id = QUuid::fromString(uuidText);
        // Outer white space is trimmed and capitals are lowered, but the space inside the name
        // stays. The next line shows that a blank agent becomes "main".
        QCOMPARE(CronConversationBinding::dedicatedTarget(u"  Ops Team \n"_s, id), u"session:agent:ops team:"_s + uuidText);
        QCOMPARE(CronConversationBinding::dedicatedTarget(u" "_s, id), u"session:agent:main:"_s + uuidText);
        // Parsing alone would keep the capital, so the lower case comes from building the target.
        // A round trip therefore does not give back the agent id as it was typed.
        QCOMPARE(CronConversationBinding::parse(CronConversationBinding::dedicatedTarget(u"Main"_s, id))->agentId,
                 u"main"_s);
    }

    void statusColor_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("status");
        QTest::addColumn<CronJobStatusColor>("color");
        // Being disabled is decided before the status is looked at, so even a failed job turns
        // gray.
        QTest::newRow("disabled failing") << false << u"failed"_s << CronJobStatusColor::Gray;
        QTest::newRow("FAILED") << true << u"FAILED"_s << CronJobStatusColor::Red;
        QTest::newRow("Error") << true << u"Error"_s << CronJobStatusColor::Red;
        QTest::newRow("Running") << true << u"Running"_s << CronJobStatusColor::Blue;
        QTest::newRow("idle") << true << u"idle"_s << CronJobStatusColor::Green;
        // An enabled job without a status is shown like an idle one.
        QTest::newRow("empty") << true << QString() << CronJobStatusColor::Green;
    }

    void statusColor()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, status);
        QFETCH(CronJobStatusColor, color);
        CronJobInfo job;
        job.enabled = enabled;
        job.status = status;
        QCOMPARE(CronJobStatusColors::of(job), color);
    }

    void commandLines()
    {
        CronJobCommands::NewJob job{u"Bob's job"_s, u"0 9 * * *"_s, u"Asia/Shanghai"_s, u"main"_s, u"isolated"_s,
                                    u"Say 'hi'"_s};
        // A single quote inside a value closes the quoted text, adds an escaped quote and opens it
        // again, so Bob's reaches the shell as `'Bob'\''s'`. The final `2>&1` merges error text
        // into the output that the failure rules read.
        QCOMPARE(CronJobCommands::addCommand(job),
                 u"orvane cron add --name 'Bob'\\''s job' --cron '0 9 * * *' --tz 'Asia/Shanghai' --agent 'main'"
                 " --session 'isolated' --message 'Say '\\''hi'\\''' --json 2>&1"_s);
        // Empty optional values remove their flag altogether; they are not passed as `''`.
        job.timezone.clear();
        job.message.clear();
        QCOMPARE(CronJobCommands::addCommand(job),
                 u"orvane cron add --name 'Bob'\\''s job' --cron '0 9 * * *' --agent 'main' --session 'isolated'"
                 " --json 2>&1"_s);
        // The core's word for removal is `rm`, so the command cannot be built from the enum's
        // name. The id is quoted by the same rule as the values above.
        QCOMPARE(CronJobCommands::changeCommand(CronJobCommands::Change::remove, u"a'b"_s),
                 u"orvane cron rm 'a'\\''b' 2>&1"_s);
        QCOMPARE(CronJobCommands::changeCommand(CronJobCommands::Change::enable, u"j1"_s), u"orvane cron enable 'j1' 2>&1"_s);
        QCOMPARE(CronJobCommands::changeCommand(CronJobCommands::Change::disable, u"j1"_s), u"orvane cron disable 'j1' 2>&1"_s);
    }

    void failureRules_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("ranToZeroExit");
        QTest::addColumn<bool>("addFails");
        QTest::addColumn<bool>("changeFails");
        QTest::newRow("plain success") << u"Job j1 enabled"_s << true << false << false;
        // Silence with a zero exit is a success for both kinds of command.
        QTest::newRow("no output") << QString() << true << false << false;
        QTest::newRow("error word") << u"Error: job not found"_s << true << true << true;
        QTest::newRow("capitals anywhere") << u"the ERROR came late"_s << true << true << true;
        // An add asks for JSON, so "error" inside a readable answer may just be part of the job's
        // name and is no failure. A change expects plain text and fails on the word wherever it
        // occurs.
        QTest::newRow("JSON with error") << u"{\"job\": {\"name\": \"error report\"}}"_s << true << false << true;
        // A command that never ran or exited non-zero has not succeeded.
        QTest::newRow("non-zero exit") << u"zsh: command not found: orvane"_s << false << true << true;
    }

    void failureRules()
    {
        QFETCH(QString, output);
        QFETCH(bool, ranToZeroExit);
        QFETCH(bool, addFails);
        QFETCH(bool, changeFails);
        const std::optional<QString> text = output.isNull() ? std::nullopt : std::optional(output);
        QCOMPARE(CronJobCommands::addFailed(text, ranToZeroExit), addFails);
        QCOMPARE(CronJobCommands::changeFailed(text, ranToZeroExit), changeFails);
    }

    void loadStatesFollowThePageRule()
    {
        CronJobsViewModel jobs;
        // Watches the model through all the loads below and reports an inconsistent signal or
        // index as a test failure.
        QAbstractItemModelTester tester(jobs.jobList(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(jobs.pageState(), CronJobsViewModel::PageState::Checking);

        // A load is a pair: beginLoad claims it and finishLoad releases it. The second call is
        // refused until then, which keeps two loads from overlapping.
        QVERIFY(jobs.beginLoad());
        QVERIFY(!jobs.beginLoad()); // a second load is not started
        QVERIFY(jobs.isLoadingCronJobs());
        jobs.finishLoad(u"Error: core missing"_s);
        QCOMPARE(jobs.pageState(), CronJobsViewModel::PageState::LoadFailed);
        QCOMPARE(jobs.cronJobsLoadErrorText(), u"Unable to read cron jobs. Error: core missing"_s);
        // A failed load also counts as loaded: the flag tells that an attempt has ended, not that
        // there is a list.
        QVERIFY(jobs.hasLoadedCronJobs());

        // The retried load clears the error: the page shows the empty state meanwhile.
        QVERIFY(jobs.beginLoad());
        QCOMPARE(jobs.pageState(), CronJobsViewModel::PageState::Empty);
        jobs.finishLoad(u"{\"jobs\": [%1, {\"id\": \"j2\"}]}"_s.arg(jobJson));
        QCOMPARE(jobs.pageState(), CronJobsViewModel::PageState::Jobs);
        QCOMPARE(jobs.jobCount(), 2);
        // The row id comes from the model because parsing makes it up. It is what `job()` looks
        // up, and it differs from the core's id "j1".
        const QString firstRowId = jobs.jobList()->index(0).data(CronJobListModel::JobIdRole).toString();
        QCOMPARE(jobs.job(firstRowId)->cronId, u"j1"_s);

        // A failed reload keeps the list under the error.
        QVERIFY(jobs.beginLoad());
        // No output at all is a failure too. With two jobs still held, the state stays Jobs and
        // the error is found only in its own text, unlike the first failure, which had no rows to
        // show.
        jobs.finishLoad(std::nullopt);
        QCOMPARE(jobs.pageState(), CronJobsViewModel::PageState::Jobs);
        QCOMPARE(jobs.jobCount(), 2);
        QVERIFY(!jobs.cronJobsLoadErrorText().isEmpty());

        QVERIFY(jobs.beginLoad());
        // A readable empty list does replace the old rows, so the row id taken earlier no longer
        // finds a job.
        jobs.finishLoad(u"{\"jobs\": []}"_s);
        QCOMPARE(jobs.pageState(), CronJobsViewModel::PageState::Empty);
        QVERIFY(!jobs.cronJobsLoadError());
        QVERIFY(!jobs.job(firstRowId));
    }

    void rowsCarryWhatTheRowShows()
    {
        CronJobsViewModel jobs;
        jobs.beginLoad();
        jobs.finishLoad(uR"({"jobs": [{"id": "j1", "sessionTarget": "session:agent:main:%1", "enabled": false},
                                      {"id": "j2", "sessionTarget": "main"}]})"_s.arg(uuidText));
        // The first target ends in a UUID and so has a conversation, while the second is the bare
        // word "main" and has none.
        const QModelIndex first = jobs.jobList()->index(0);
        QCOMPARE(first.data(CronJobListModel::HasConversationRole).toBool(), true);
        QCOMPARE(first.data(CronJobListModel::EnabledRole).toBool(), false);
        QCOMPARE(first.data(CronJobListModel::StatusColorRole).toInt(), int(CronJobStatusColor::Gray));
        QCOMPARE(jobs.jobList()->index(1).data(CronJobListModel::HasConversationRole).toBool(), false);
    }

    // The row's tags name the agent and the chat, never the ids the core keeps.
    void rowsNameAgentsAndChatsInWords_data()
    {
        QTest::addColumn<QString>("agentId");
        QTest::addColumn<QString>("sessionTarget");
        QTest::addColumn<QString>("agentText");
        QTest::addColumn<QString>("targetText");
        const QString kept = u"session:agent:writer:%1"_s.arg(uuidText);
        // Well formed, but its random id is unknown to the label lookup below, so the tag falls
        // back to the general word for a conversation.
        const QString gone = u"session:agent:writer:%1"_s.arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        QTest::newRow("kept chat") << u"writer"_s << kept << u"Writer"_s << u"Scheduled: Digest"_s;
        QTest::newRow("chat not kept") << u"writer"_s << gone << u"Writer"_s
                                       << I18n::t(u"dashboard.cron.sheet.session.conversation"_s);
        QTest::newRow("isolated") << u"writer"_s << u"isolated"_s << u"Writer"_s
                                  << I18n::t(u"dashboard.cron.sheet.session.isolated"_s);
        QTest::newRow("main session") << u"main"_s << u"main"_s << u"Main"_s
                                      << I18n::t(u"dashboard.cron.sheet.session.main"_s);
        // With no label to be found, the agent id and the target are shown as they are.
        QTest::newRow("unknown agent, core word") << u"ops"_s << u"later"_s << u"ops"_s << u"later"_s;
        QTest::newRow("no agent, no target") << QString() << QString() << QString() << QString();
    }

    void rowsNameAgentsAndChatsInWords()
    {
        QFETCH(QString, agentId);
        QFETCH(QString, sessionTarget);
        QFETCH(QString, agentText);
        QFETCH(QString, targetText);
        CronJobsViewModel jobs;
        const QHash<QString, QString> names{{u"writer"_s, u"Writer"_s}, {u"main"_s, u"Main"_s}};
        // QHash::value returns an empty string for an unknown id. An empty label means "not known"
        // to the model, which then picks its own fallback.
        jobs.jobList()->setLabels({[names](const QString &id) { return names.value(id); },
                                   [](const QUuid &id) {
                                       return id == QUuid::fromString(uuidText) ? u"Scheduled: Digest"_s : QString();
                                   }});
        QJsonObject job{{u"id"_s, u"j1"_s}, {u"agentId"_s, agentId}, {u"sessionTarget"_s, sessionTarget}};
        jobs.beginLoad();
        jobs.finishLoad(QString::fromUtf8(QJsonDocument(QJsonObject{{u"jobs"_s, QJsonArray{job}}}).toJson()));
        const QModelIndex row = jobs.jobList()->index(0);
        QCOMPARE(row.data(CronJobListModel::AgentNameRole).toString(), agentText);
        QCOMPARE(row.data(CronJobListModel::SessionTargetTextRole).toString(), targetText);
    }

    void draftOpensOnInitialValues()
    {
        AddCronJobDraft draft;
        // Even with no agents to offer, the form opens with "main" selected.
        draft.present({});
        QCOMPARE(draft.timezone(), u"Asia/Shanghai"_s);
        QCOMPARE(draft.selectedAgentId(), u"main"_s);
        QCOMPARE(draft.sessionTarget(), u"conversation"_s);
        // The spy starts after present(), so the count of 3 further down covers just the name and
        // the two schedule edits.
        QSignalSpy changes(&draft, &AddCronJobDraft::changed);
        QVERIFY(!draft.hasRequiredFields());
        draft.setName(u"   "_s);
        QVERIFY(!draft.hasRequiredFields());
        draft.setSchedule(u"x"_s);
        QVERIFY(!draft.hasRequiredFields()); // not an expression the core takes
        QVERIFY(!draft.scheduleProblem().isEmpty());
        draft.setSchedule(u"0 9 * * *"_s);
        QVERIFY(draft.hasRequiredFields()); // spaces count as a name
        QVERIFY(draft.scheduleProblem().isEmpty());
        QCOMPARE(changes.count(), 3);
        // These edits leave the form in an unusual state on purpose, so the next present() has
        // something to reset.
        draft.setSessionTargetChoice(AddCronJobDraft::SessionTargetChoice::Isolated);
        draft.setTimezone(QString());
        draft.setIsPresented(false);

        draft.present({AgentOption{u"main"_s, u"Main"_s}, AgentOption{u"ops"_s, u"Ops"_s}});
        QVERIFY(draft.isPresented());
        QCOMPARE(draft.name(), QString());
        QCOMPARE(draft.schedule(), QString());
        QCOMPARE(draft.timezone(), u"Asia/Shanghai"_s);
        QCOMPARE(draft.sessionTarget(), u"conversation"_s);
        QCOMPARE(draft.agentChoices()->rowOf(u"ops"_s), 1);
    }

    void hydrationAppendsOnlyNewTexts()
    {
        const QList<ChatMessage> existing{ChatMessage{QUuid::createUuid(), ChatMessage::ChatRole::assistant, u"A"_s}};
        // Texts are compared after trimming, so "  A \n" equals the "A" already in the chat, and
        // the blank reply is dropped. Of the four replies only "B" remains, stamped with the given
        // agent.
        const QList<ChatMessage> kept = CronConversationHistory::repliesToAppend(
            existing, {reply(u"A"_s), reply(u"  A \n"_s), reply(u"B"_s), reply(u"  "_s)}, u"ops"_s);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().content, u"B"_s);
        QCOMPARE(kept.first().role, ChatMessage::ChatRole::assistant);
        QCOMPARE(kept.first().agentId, std::optional<QString>(u"ops"_s));

        // Replies are compared with the chat as it was, not with each other, so two equal answers
        // in one history are both kept.
        QCOMPARE(CronConversationHistory::repliesToAppend({}, {reply(u"B"_s), reply(u"B"_s)}, u"ops"_s).size(), 2);
    }

    void keyedRefreshes_data()
    {
        // Wrapping both probe functions in one factory type lets a single slot run the same check
        // on each model.
        QTest::addColumn<KeyedListModelFactory>("factory");
        QTest::newRow("jobs") << KeyedListModelFactory(cronJobs);
        QTest::newRow("agent choices") << KeyedListModelFactory(cronAgentChoices);
    }

    void keyedRefreshes()
    {
        QFETCH(KeyedListModelFactory, factory);
        // Lives on the stack, so the model made by the factory is deleted when the slot ends,
        // after the check is done.
        QObject owner;
        checkKeyedRefreshes(factory(&owner));
    }
};

// Starts a QCoreApplication without a display. The moc include below is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(tst_CronJobList)
#include "tst_CronJobList.moc"
