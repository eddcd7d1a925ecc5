/*
 * Feeds JSON texts to the three decoders for the commander's replies and checks which ones they
 * accept. Each decoder returns an empty optional when a required key is missing or a value has the
 * wrong type, and ignores keys it does not know. The tests are table-driven: a _data function
 * lists the texts with the expected outcome, and the test compares fields only after a successful
 * decode.
 */
#include "Features/Collab/Models/CommanderActionResponse.h"
#include "Features/Collab/Models/CommanderClarifyResponse.h"
#include "Features/Collab/Models/CommanderDecomposeResponse.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The commander's JSON replies decode with exact keys and types, or not at all.
class tst_CommanderReplies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only ready is required. In rows that do not decode, the last two columns are mere fillers,
    // because the test returns before reading them.
    void clarify_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("hasContext");
        QTest::newRow("ready without context") << uR"({"ready": true})"_s << true << true << false;
        QTest::newRow("questions") << uR"({"ready": false, "questions": "1. Who?", "extra": 1})"_s << true << false << false;
        // An explicit null counts the same as a missing key.
        QTest::newRow("null context") << uR"({"ready": true, "context": null})"_s << true << true << false;
        QTest::newRow("context") << uR"({"ready": true, "context": "Build it"})"_s << true << true << true;
        QTest::newRow("ready as text") << uR"({"ready": "true"})"_s << false << false << false;
        QTest::newRow("no ready") << uR"({"questions": "1. Who?"})"_s << false << false << false;
        // An optional key may be left out, but once present it must have the right type, or the
        // whole reply is refused.
        QTest::newRow("questions as list") << uR"({"ready": false, "questions": ["a"]})"_s << false << false << false;
        // The reply must be an object itself; an object inside an array is not looked for.
        QTest::newRow("an array") << uR"([{"ready": true}])"_s << false << false << false;
    }

    void clarify()
    {
        QFETCH(QString, json);
        QFETCH(bool, decodes);
        const auto reply = CommanderClarifyResponse::decode(json);
        QCOMPARE(reply.has_value(), decodes);
        if (!reply)
            return;
        QTEST(reply->ready, "ready");
        QTEST(reply->context.has_value(), "hasContext");
    }

    void plan_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("tasks"); // -1: does not decode
        // An empty list is a valid plan with 0 tasks, which is why a refused plan is marked with
        // -1.
        QTest::newRow("empty task list") << uR"({"summary": "Nothing to do", "tasks": []})"_s << 0;
        QTest::newRow("null agent and a role")
            << uR"({"summary": "s", "tasks": [{"id": 1, "title": "t", "agent": null, "role": "writer", "prompt": "p", "depends_on": []}]})"_s
            << 1;
        QTest::newRow("no summary") << uR"({"tasks": []})"_s << -1;
        // The dependencies are required under the key depends_on. The camel-case spelling counts
        // as unknown, so the required key is missing.
        QTest::newRow("camel-case dependencies")
            << uR"({"summary": "s", "tasks": [{"id": 1, "title": "t", "prompt": "p", "dependsOn": []}]})"_s << -1;
        QTest::newRow("id as text")
            << uR"({"summary": "s", "tasks": [{"id": "1", "title": "t", "prompt": "p", "depends_on": []}]})"_s << -1;
        // The first task is fine and the second has a text among its dependencies. The plan is
        // refused as a whole, so no shortened plan can be mistaken for the full one.
        QTest::newRow("one bad task fails the plan")
            << uR"({"summary": "s", "tasks": [{"id": 1, "title": "t", "prompt": "p", "depends_on": []}, {"id": 2, "title": "u", "prompt": "q", "depends_on": ["1"]}]})"_s
            << -1;
        QTest::newRow("files that are not texts")
            << uR"({"summary": "s", "tasks": [{"id": 1, "title": "t", "prompt": "p", "depends_on": [], "affected_files": [1]}]})"_s
            << -1;
    }

    void plan()
    {
        QFETCH(QString, json);
        QFETCH(int, tasks);
        const auto plan = CommanderDecomposeResponse::decode(json);
        QCOMPARE(plan.has_value(), tasks >= 0);
        if (!plan)
            return;
        QCOMPARE(plan->tasks.size(), tasks);
        // Just one row decodes to a single task, and these checks are written for it. Another row
        // with one task would need the role writer and no agent as well.
        if (tasks == 1) {
            const CommanderTask &task = plan->tasks.first();
            QVERIFY(!task.agent);
            QCOMPARE(task.role, std::optional(u"writer"_s));
            // The row leaves out needs_recruit and affected_files, so both must come out unset or
            // false instead of failing the decode.
            QVERIFY(!task.needsRecruit);
            QVERIFY(!task.affectedFiles);
        }
    }

    void action_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("retry") << uR"({"type": "action", "action": "retry", "taskId": 2, "message": "Retrying."})"_s << true;
        // The action and the task id may both be absent, which leaves a plain message.
        QTest::newRow("action without its name") << uR"({"type": "action", "message": "Sure."})"_s << true;
        // The message is the required part: a named action with a task id does not decode without
        // it.
        QTest::newRow("no message") << uR"({"type": "action", "action": "skip", "taskId": 1})"_s << false;
        QTest::newRow("task id as text") << uR"({"type": "action", "taskId": "2", "message": "m"})"_s << false;
    }

    void action()
    {
        QFETCH(QString, json);
        QFETCH(bool, decodes);
        const auto reply = CommanderActionResponse::decode(json);
        QCOMPARE(reply.has_value(), decodes);
        // The id 2 belongs to the retry row, so a second row with that action would have to use
        // the same id.
        if (reply && reply->action == u"retry"_s)
            QCOMPARE(reply->taskId, std::optional<qint64>(2));
    }
};

QTEST_GUILESS_MAIN(tst_CommanderReplies)
#include "tst_CommanderReplies.moc"
