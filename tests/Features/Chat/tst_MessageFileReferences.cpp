/*
 * Checks how file names in chat text are resolved to files under a workspace root, collected into
 * a list and turned into Markdown links. Each test builds its own Workspace on disk and compares
 * absolute paths under that root. The data functions write their expectations relative to the
 * root, because the root is known only once the fixture exists; the test bodies then turn them
 * into absolute paths or link targets. The last test takes link targets back to paths, where the
 * root has to be checked again.
 */
#include "Features/Chat/Models/MessageFileReferences.h"

#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// home/
//   outside.md                     (outside the workspace)
//   ws/ report.md  a.txt  docs/notes.md  main/deep.md  escape.md -> ../outside.md
//       project/ (folder)  z文件.md
class Workspace
{
public:
    Workspace()
    {
        home.writeFile("outside.md", "secret");
        // The names pass through fromUtf8 because z文件.md holds non-ASCII characters.
        for (const char *file : {"ws/report.md", "ws/a.txt", "ws/docs/notes.md", "ws/main/deep.md", "ws/z文件.md"})
            home.writeFile(QString::fromUtf8(file), "x");
        QDir().mkpath(home.filePath("ws/project"));
        // The link itself lies under the root and only its target does not, so comparing path text
        // alone would accept it.
        QFile::link(home.filePath("outside.md"), home.filePath("ws/escape.md"));
    }
    QString root() const { return home.filePath("ws"); }
    // Joins text only and follows no symlink: at("escape.md") is the path of the link, not of
    // outside.md.
    QString at(const QString &relative) const { return root() + QLatin1Char('/') + relative; }

    // Public so that tests can add files and name those outside the root, which at() is not meant
    // for.
    TestHome home;
};

using namespace MessageFileReferences;

} // namespace

class tst_MessageFileReferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resolvesOnlyInsideTheWorkspace_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("expected"); // relative to the root; empty for nothing
        QTest::newRow("relative in root") << "report.md" << "report.md";
        QTest::newRow("relative with folder") << "docs/notes.md" << "docs/notes.md";
        // There is no deep.md in the root itself, so this passes only if main/ is tried as well.
        QTest::newRow("under main") << "deep.md" << "main/deep.md";
        QTest::newRow("bare name one folder down") << "notes.md" << "docs/notes.md";
        // docs/notes.md exists, but a candidate that names a folder must not fall back to a search
        // for its last part.
        QTest::newRow("folder path not searched below") << "x/notes.md" << "";
        QTest::newRow("directory") << "project" << "";
        // This would normalise to report.md, a real file in the root; the ".." alone is enough to
        // refuse it.
        QTest::newRow("parent component") << "docs/../report.md" << "";
        // Leads to home/outside.md, which exists, so the empty result comes from the refusal and
        // not from a missing file.
        QTest::newRow("climbs out") << "docs/../../outside.md" << "";
        QTest::newRow("symlink leading out") << "escape.md" << "";
        QTest::newRow("home path outside") << "~/outside.md" << "";
        // The "~" has to expand to the fixture's home folder for this to land in ws/.
        QTest::newRow("home path inside") << "~/ws/a.txt" << "a.txt";
    }
    void resolvesOnlyInsideTheWorkspace()
    {
        QFETCH(QString, candidate);
        QFETCH(QString, expected);
        Workspace ws;
        const auto resolved = resolve(candidate, ws.root());
        // An empty expectation must stay empty here: passed to at() it would become the root path
        // with a slash, not "nothing".
        QCOMPARE(resolved.value_or(QString()), expected.isEmpty() ? QString() : ws.at(expected));
        // Without a root nothing resolves, not even "~/ws/a.txt", which names an existing file
        // without one.
        QVERIFY(!resolve(candidate, std::nullopt));
    }

    void absolutePaths()
    {
        Workspace ws;
        QCOMPARE(resolve(ws.at("a.txt"), ws.root()), std::optional<QString>(ws.at("a.txt")));
        QVERIFY(!resolve(ws.home.filePath("outside.md"), ws.root()));
    }

    void extractFindsNamesAndDropsPunctuation()
    {
        Workspace ws;
        // The multi-argument arg() fills all places in one pass, so a "%" followed by a digit in a
        // temporary path is not taken for a place marker.
        const QString text = QStringLiteral("See %1. Also `report.md`, docs/notes.md; and https://example.com/a.txt\n"
                                            "```\n%2\n```\nagain report.md and %3")
                                 .arg(ws.at("a.txt"), ws.at("main/deep.md"), ws.home.filePath("outside.md"));
        // The order is not that of the text: the two absolute paths come first, then the path with
        // a folder, then the bare name. The full stop and the semicolon are gone, the repeated
        // report.md adds no entry, and outside.md is dropped although it exists.
        QCOMPARE(extract(text, ws.root()),
                 (QStringList{ws.at("a.txt"), ws.at("main/deep.md"), ws.at("docs/notes.md"), ws.at("report.md")}));
    }

    void extractReturnsAtMostFour()
    {
        Workspace ws;
        for (int i = 0; i < 10; ++i)
            ws.home.writeFile(QStringLiteral("ws/f%1.md").arg(i), "x");
        QString text;
        // Gives twenty mentions of ten files, each name twice in a row.
        for (int i = 0; i < 10; ++i)
            text += QStringLiteral("f%1.md f%1.md ").arg(i);
        QCOMPARE(extract(text, ws.root()).size(), 4);
        QCOMPARE(extract(text, ws.root()).first(), ws.at("f0.md"));
    }

    void linkify_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("expected"); // %T(x) stands for the link target of root/x
        QTest::newRow("sentence end stays outside") << "see report.md." << "see [report.md](%T(report.md)).";
        // The backticks have to go, since Markdown inside a code span is shown as plain characters
        // and the link would not work.
        QTest::newRow("code span with a path is unwrapped") << "open `report.md` now" << "open [report.md](%T(report.md)) now";
        QTest::newRow("code span with a command stays") << "run `ls -la` now" << "run `ls -la` now";
        QTest::newRow("fenced block untouched") << "```\nreport.md\n```" << "```\nreport.md\n```";
        QTest::newRow("existing link untouched") << "[x](report.md)" << "[x](report.md)";
        QTest::newRow("too short") << "ab" << "ab";
        QTest::newRow("outside file stays text") << "see escape.md" << "see escape.md";
        QTest::newRow("unicode name") << "见 z文件.md" << "见 [z文件.md](%T(z文件.md))";
        // Whatever cmark-gfm reads as code, a link or a definition keeps its text.
        QTest::newRow("indented code untouched") << "see:\n\n    cat report.md\n" << "see:\n\n    cat report.md\n";
        QTest::newRow("tilde fence untouched") << "~~~\nreport.md\n~~~" << "~~~\nreport.md\n~~~";
        // A fence of four backticks is closed only by four or more, so the inner three are content
        // and report.md is still code.
        QTest::newRow("longer backtick fence untouched") << "````\n```\nreport.md\n````" << "````\n```\nreport.md\n````";
        QTest::newRow("code span in a code block stays") << "    `report.md`" << "    `report.md`";
        QTest::newRow("double-backtick span stays code") << "``a report.md``" << "``a report.md``";
        // Rewriting the label in either place would break the match between the reference and its
        // definition.
        QTest::newRow("reference definition label")
            << "[report.md]: https://x.example\n\nsee [report.md]" << "[report.md]: https://x.example\n\nsee [report.md]";
        // The definition ends with its line, so the same name on the next line is ordinary text
        // and is linked.
        QTest::newRow("definition before text in one paragraph")
            << "[report.md]: https://x.example\nreport.md" << "[report.md]: https://x.example\n[report.md](%T(report.md))";
        // The title names a real workspace file, yet it is part of the link and must stay as it
        // is.
        QTest::newRow("link with a title untouched")
            << "[report.md](https://x.example \"a.txt\")" << "[report.md](https://x.example \"a.txt\")";
        QTest::newRow("autolink untouched") << "<https://x.example/report.md>" << "<https://x.example/report.md>";
        QTest::newRow("raw HTML untouched") << "<div>\nreport.md\n</div>" << "<div>\nreport.md\n</div>";
        // The span holds more than a path, so it stays code while the same name after it is
        // linked.
        QTest::newRow("text beside code is linked")
            << "`report.md x` and report.md" << "`report.md x` and [report.md](%T(report.md))";
        QTest::newRow("quote and list items are linked")
            << "> see report.md\n\n- a.txt" << "> see [report.md](%T(report.md))\n\n- [a.txt](%T(a.txt))";
        QTest::newRow("emphasised name is linked") << "*report.md*" << "*[report.md](%T(report.md))*";
        QTest::newRow("table cell is linked") << "| a |\n|---|\n| report.md |" << "| a |\n|---|\n| [report.md](%T(report.md)) |";
    }
    void linkify()
    {
        QFETCH(QString, content);
        QFETCH(QString, expected);
        Workspace ws;
        // Captures up to the first ")", so a file name in an expectation must not contain one.
        static const QRegularExpression target(QStringLiteral(R"(%T\(([^)]*)\))"));
        QString want = expected;
        // Matches are taken from expected while want is edited, so the changing length of want
        // does not disturb the iteration. For "[report.md](%T(report.md))" the part
        // "%T(report.md)" is replaced and the last ")" stays to close the link.
        for (auto it = target.globalMatch(expected); it.hasNext();) {
            const auto match = it.next();
            want.replace(match.captured(0), linkTarget(ws.at(match.captured(1))));
        }
        // Qualified because the test method of the same name hides the function brought in by the
        // using directive.
        QCOMPARE(MessageFileReferences::linkify(content, ws.root()), want);
    }

    void linkTargetsRoundTrip()
    {
        QCOMPARE(linkTarget("/Users/me/notes.md"), QStringLiteral("qvxfile://%2FUsers%2Fme%2Fnotes.md"));
        // Slashes and the space are percent-encoded, while the non-ASCII letters and "~" stay
        // readable.
        QCOMPARE(linkTarget("/a b/文件~.md"), QStringLiteral("qvxfile://%2Fa%20b%2F文件~.md"));
        Workspace ws;
        QCOMPARE(path(linkTarget(ws.at("a.txt")), ws.root()), std::optional<QString>(ws.at("a.txt")));
        QVERIFY(!path("https://example.com/a.txt", ws.root()));
        // "%zz" is not a valid percent escape, so the whole target is refused.
        QVERIFY(!path("qvxfile://%2Fbad%zz", ws.root()));
        // a link the model wrote itself may point anywhere: never opened outside
        QVERIFY(!path(linkTarget(ws.home.filePath("outside.md")), ws.root()));
        // By name this path is under the root, so the way back must look at where the symlink
        // leads.
        QVERIFY(!path(linkTarget(ws.at("escape.md")), ws.root()));
    }
};

QTEST_GUILESS_MAIN(tst_MessageFileReferences)
#include "tst_MessageFileReferences.moc"
