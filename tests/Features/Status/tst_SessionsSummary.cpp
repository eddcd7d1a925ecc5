/*
 * Checks how the text output of a session listing is parsed into totals per agent and over all
 * sessions. The loader either gives a summary or nothing at all, so each test checks that a
 * summary exists before reading it. Agents come out ordered by their latest activity, and a
 * one-line text form per agent lets a test compare order and numbers together. Further cases push
 * the counts and times past what their types can hold.
 */
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Status/Services/SessionsSummaryLoader.h"

#include <QTest>

#include <limits>

namespace {
// agent:input/output/total/sessions/model, in the summary's order.
QStringList agentLines(const SessionsSummary &summary)
{
    QStringList lines;
    for (const AgentSessionInfo &agent : summary.agents)
        lines.append(QStringLiteral("%1:%2/%3/%4/%5/%6")
                         .arg(agent.agentId)
                         .arg(agent.inputTokens)
                         .arg(agent.outputTokens)
                         .arg(agent.totalTokens)
                         .arg(agent.sessionCount)
                         .arg(agent.model));
    return lines;
}
} // namespace

class tst_SessionsSummary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void absentWhenNothingUsableIsListed_data()
    {
        QTest::addColumn<QString>("output");
        QTest::newRow("empty sessions") << R"({"count":0,"sessions":[]})";
        // One bad element rejects the whole list; the valid entry before it isn't reported alone.
        QTest::newRow("an element that is no object") << R"({"sessions":[{"agentId":"main","totalTokens":1},5]})";
        QTest::newRow("an error instead of JSON") << "Error: gateway not reachable";
        // Text after the JSON makes the output unusable, while a line before it, as in the summing
        // test, is skipped.
        QTest::newRow("text after the JSON") << R"({"sessions":[{"agentId":"main"}]} trailing)";
        QTest::newRow("no sessions member") << R"({"count":1})";
    }

    void absentWhenNothingUsableIsListed()
    {
        QFETCH(QString, output);
        QVERIFY(!SessionsSummaryLoader::parse(output));
        // No output at all is accepted as input too and gives no summary.
        QVERIFY(!SessionsSummaryLoader::parse(std::nullopt));
    }

    void sumsPerAgentAndOverAll()
    {
        // Five entries for three named agents, with a gap in nearly each: the third has no
        // agentId, the second no model and no totalTokens, and writer has a fraction, a number in
        // quotes and a date as text. The raw escape sequences around m1 must not stop the parse.
        const QString output = QStringLiteral(
            "warning: banner line\n"
            "{\"sessions\":["
            "{\"agentId\":\"main\",\"model\":\"\x1b[32mm1\x1b[0m\",\"inputTokens\":10,\"outputTokens\":5,\"totalTokens\":20,\"updatedAt\":1600000000000},"
            "{\"agentId\":\"main\",\"inputTokens\":1,\"outputTokens\":1,\"updatedAt\":1700000000000},"
            "{\"inputTokens\":100,\"outputTokens\":50,\"totalTokens\":150},"
            "{\"agentId\":\"writer\",\"model\":\"m2\",\"inputTokens\":2.5,\"outputTokens\":\"7\",\"totalTokens\":3,\"updatedAt\":\"2024-01-01\"},"
            "{\"agentId\":\"coder\",\"model\":\"m3\",\"totalTokens\":4,\"updatedAt\":1650000000000}"
            "]}");
        const auto summary = SessionsSummaryLoader::parse(output);
        QVERIFY(summary);
        // Newest first; the agent without a time last. The second entry named no model.
        QCOMPARE(agentLines(*summary), QStringList({"main:11/6/20/2/", "coder:0/0/4/1/m3", "writer:0/0/3/1/m2"}));
        // updatedAt is in milliseconds since the epoch, and the later of main's two times is kept:
        // 1700000000000 is this moment in UTC.
        QCOMPARE(summary->agents.first().lastActiveAt, QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::UTC));
        // writer's time is a string, not a number, so it counts as absent and puts writer behind
        // coder.
        QVERIFY(!summary->agents.last().lastActiveAt);
        // 10 + 1 + 100: the entry without an agentId isn't listed as an agent but still counts
        // here. writer's 2.5 adds 0, as a fraction is no valid count.
        QCOMPARE(summary->totalInput, 111);
        // 5 + 1 + 50; the quoted "7" adds 0.
        QCOMPARE(summary->totalOutput, 56);
        // 20 + 150 + 3 + 4. The second entry has no totalTokens and adds 0; its input and output
        // aren't summed in its place.
        QCOMPARE(summary->totalTokens, 177);
        QCOMPARE(summary->totalSessions, 5);
    }

    // Totals near the end of the integer range hold there instead of wrapping,
    // and numbers no count can hold are clamped.
    void extremeNumbersSaturate_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<qint64>("totalTokens");
        QTest::addColumn<qint64>("totalInput");
        const qint64 most = std::numeric_limits<qint64>::max();
        const qint64 least = std::numeric_limits<qint64>::min();
        // Each value fits a qint64, whose maximum is about 9.22e18, but their sum of 1.8e19
        // doesn't. Here the overflow arises within one agent; the last row uses two agents, so it
        // arises in the overall total.
        QTest::newRow("two totals near the end") << R"([{"agentId":"a","totalTokens":9e18,"inputTokens":1},{"agentId":"a","totalTokens":9e18}])"
                                                 << most << qint64(1);
        // A single value outside the range is clamped to the nearer end before any adding: 1e300
        // to the maximum, -1e300 to the minimum.
        QTest::newRow("past the range") << R"([{"agentId":"a","totalTokens":1e300,"inputTokens":-1e300}])" << most << least;
        QTest::newRow("negative totals") << R"([{"agentId":"a","totalTokens":-9e18},{"agentId":"b","totalTokens":-9e18}])"
                                         << least << qint64(0);
    }

    void extremeNumbersSaturate()
    {
        QFETCH(QString, output);
        QFETCH(qint64, totalTokens);
        QFETCH(qint64, totalInput);
        const auto summary = SessionsSummaryLoader::parse(output);
        QVERIFY(summary);
        QCOMPARE(summary->totalTokens, totalTokens);
        QCOMPARE(summary->totalInput, totalInput);
    }

    void farFutureTimeIsNoCrash()
    {
        const auto summary = SessionsSummaryLoader::parse(QStringLiteral(R"([{"agentId":"a","updatedAt":1e300}])"));
        QVERIFY(summary);
        // The entry is kept despite a time far beyond the integer range. What lastActiveAt holds
        // then is left open.
        QCOMPARE(summary->agents.size(), 1);
    }

    void acceptsABareArray()
    {
        // The entries may be the top-level array itself, without an object and its sessions member
        // around it.
        const auto summary = SessionsSummaryLoader::parse(QStringLiteral(R"([{"agentId":"main","totalTokens":7}])"));
        QVERIFY(summary);
        QCOMPARE(agentLines(*summary), QStringList({"main:0/0/7/1/"}));
        QCOMPARE(summary->totalSessions, 1);
    }
};

QTEST_GUILESS_MAIN(tst_SessionsSummary)
#include "tst_SessionsSummary.moc"
