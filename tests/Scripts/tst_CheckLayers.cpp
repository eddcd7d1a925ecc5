/*
 * Builds a small source tree in a temporary folder, adds one file that uses other layers, and runs
 * scripts/check-layers.sh on it. Each row gives that file's path, its content and the violations
 * expected, in order. The script's last output line is a summary and the lines before it are the
 * violations. Uses are recognised in C++ includes, QML imports and QML file paths, and the same
 * fixture serves every row.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Four layers: mid depends on base and top on mid; top also links base
// outside its DEPENDS, and its folder Sub is a layer of its own over base.
const QList<std::pair<QString, QByteArray>> fixtureFiles = {
    {u"src/CMakeLists.txt"_s, "# Every folder below src/ holding a zorvath_add_layer(...) is one layer.\n"},
    {u"src/Base/CMakeLists.txt"_s, "zorvath_add_layer(base URI Zorvath.Base DEPENDS Qt6::Core)\n"},
    {u"src/Mid/CMakeLists.txt"_s, "zorvath_add_layer(mid URI Zorvath.Mid\n    DEPENDS zorvath_base Qt6::Core)\n"},
    {u"src/Top/CMakeLists.txt"_s,
     "zorvath_add_layer(top URI Zorvath.Top\n    EXCLUDE \"/Sub/\"\n    DEPENDS zorvath_mid\n            Qt6::Quick)\n"
     "target_link_libraries(zorvath_top PUBLIC zorvath_base)\n"},
    {u"src/Top/Sub/CMakeLists.txt"_s, "zorvath_add_layer(top_sub URI Zorvath.Top.Sub DEPENDS zorvath_base)\n"},
    {u"src/Base/B.h"_s, "#pragma once\n"},
    {u"src/Mid/M.h"_s, "#pragma once\n"},
    {u"src/Top/T.h"_s, "#pragma once\n"},
    {u"src/Top/Sub/S.h"_s, "#pragma once\n"},
};

// Returns false on a failed or short write, so the caller can check it with QVERIFY inside the
// test itself.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Must match the script's wording exactly, as whole lines are compared. The place is given as file
// and line, for example src/Top/Use.cpp:2.
QString violation(const QString &where, const QString &user, const QString &used)
{
    return u"%1: %2 uses %3 which it does not depend on"_s.arg(where, user, used);
}

} // namespace

class tst_CheckLayers : public QObject
{
    Q_OBJECT

private slots:
    void reportsEveryUseOutsideDepends_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("violations");

        QTest::newRow("own layer and a dependency")
            << u"src/Mid/Use.cpp"_s << QByteArray("#include \"Mid/M.h\"\n#include \"Base/B.h\"\n") << QStringList();
        // M.h exists in Mid, but named without its folder it is found neither beside the file nor
        // from src, so it does not count as a use of mid.
        QTest::newRow("local and system headers")
            << u"src/Base/Use.cpp"_s << QByteArray("#include \"Use.h\"\n#include \"M.h\"\n#include <QString>\n")
            << QStringList();
        QTest::newRow("a layer above")
            << u"src/Base/Use.h"_s << QByteArray("#pragma once\n\n#  include <Mid/M.h>\n")
            << QStringList{violation(u"src/Base/Use.h:3"_s, u"base"_s, u"mid"_s)};
        // Top lists only mid in DEPENDS. Neither reaching base through mid nor the separate
        // target_link_libraries call in the fixture permits the direct use.
        QTest::newRow("a dependency's dependency, linked outside DEPENDS")
            << u"src/Top/Use.cpp"_s << QByteArray("#include \"Mid/M.h\"\n#include \"Base/B.h\"\n")
            << QStringList{violation(u"src/Top/Use.cpp:2"_s, u"top"_s, u"base"_s)};
        QTest::newRow("a sub-layer uses its parent folder")
            << u"src/Top/Sub/Use.cpp"_s << QByteArray("#include \"Top/T.h\"\n#include \"Top/Sub/S.h\"\n")
            << QStringList{violation(u"src/Top/Sub/Use.cpp:1"_s, u"top_sub"_s, u"top"_s)};
        // The other direction is a violation as well, because a file belongs to the deepest layer
        // folder around it and Top excludes Sub.
        QTest::newRow("a parent folder uses its sub-layer")
            << u"src/Top/Use.h"_s << QByteArray("#include \"Top/Sub/S.h\"\n")
            << QStringList{violation(u"src/Top/Use.h:1"_s, u"top"_s, u"top_sub"_s)};
        QTest::newRow("moc include")
            << u"src/Base/Use.h"_s << QByteArray("Q_MOC_INCLUDE(\"Top/T.h\")\n")
            << QStringList{violation(u"src/Base/Use.h:1"_s, u"base"_s, u"top"_s)};
        QTest::newRow("QML imports")
            << u"src/Mid/Use.qml"_s
            << QByteArray("import QtQuick\nimport Zorvath.Base\nimport Zorvath.Top.Sub as Sub\nimport Zorvath.Top\n"
                          "import Zorvath.Elsewhere\nimport Zorvath.Mid\n")
            << QStringList{violation(u"src/Mid/Use.qml:3"_s, u"mid"_s, u"top_sub"_s),
                           violation(u"src/Mid/Use.qml:4"_s, u"mid"_s, u"top"_s)};
        QTest::newRow("relative includes, resolved beside the file first")
            << u"src/Top/Sub/Use.cpp"_s
            << QByteArray("#include \"../T.h\"\n#include \"S.h\"\n#include \"../../Base/B.h\"\n"
                          "#include \"./../../Mid/M.h\"\n#include <../T.h>\n")
            << QStringList{violation(u"src/Top/Sub/Use.cpp:1"_s, u"top_sub"_s, u"top"_s),
                           violation(u"src/Top/Sub/Use.cpp:4"_s, u"top_sub"_s, u"mid"_s)};
        // Starting from src/Top the name leads to src/Top/Sub/S.h, which belongs to top_sub even
        // though the path does not mention Top.
        QTest::newRow("a quoted include beside the file wins over one from src")
            << u"src/Top/Use.cpp"_s << QByteArray("#include \"Sub/S.h\"\n")
            << QStringList{violation(u"src/Top/Use.cpp:1"_s, u"top"_s, u"top_sub"_s)};
        QTest::newRow("QML files named by URL")
            << u"src/Mid/Use.qml"_s
            << QByteArray("import QtQuick\nLoader {\n"
                          "    source: \"qrc:/qt/qml/Zorvath/Top/View.qml\"\n"
                          "    property url a: \"qrc:///qt/qml/Zorvath/Top/Sub/View.qml\"\n"
                          "    property url b: ok ? \"Zorvath/Base/View.qml\" : \"Zorvath/Top/Sub/Other.qml\"\n"
                          "    property url c: \"Zorvath/Elsewhere/View.qml\"\n"
                          "    property url d: Qt.resolvedUrl(\"../Top/View.qml\")\n"
                          "    property url e: Qt.resolvedUrl(\"Views/Own.qml\")\n"
                          "    property url f: \"qrc:/qt/qml/Zorvath/Mid/Views/Own.qml\"\n}\n")
            << QStringList{violation(u"src/Mid/Use.qml:3"_s, u"mid"_s, u"top"_s),
                           violation(u"src/Mid/Use.qml:4"_s, u"mid"_s, u"top_sub"_s),
                           violation(u"src/Mid/Use.qml:5"_s, u"mid"_s, u"top_sub"_s),
                           violation(u"src/Mid/Use.qml:7"_s, u"mid"_s, u"top"_s)};
        // The same kinds of path as in the row above, to show that the quote character makes no
        // difference.
        QTest::newRow("QML files named in single quotes")
            << u"src/Mid/Use.qml"_s
            << QByteArray("import QtQuick\nLoader {\n"
                          "    source: 'qrc:/qt/qml/Zorvath/Top/View.qml'\n"
                          "    property url a: ok ? 'Zorvath/Base/View.qml' : 'Zorvath/Top/Sub/Other.qml'\n"
                          "    property url b: Qt.resolvedUrl('../Top/View.qml')\n}\n")
            << QStringList{violation(u"src/Mid/Use.qml:3"_s, u"mid"_s, u"top"_s),
                           violation(u"src/Mid/Use.qml:4"_s, u"mid"_s, u"top_sub"_s),
                           violation(u"src/Mid/Use.qml:5"_s, u"mid"_s, u"top"_s)};
        // A path starting with a colon is the form QFile takes for resources. Mid lies above base
        // and is reported, while base's own Data.js is not.
        QTest::newRow("resource paths without a scheme")
            << u"src/Base/Use.cpp"_s
            << QByteArray("void load(QQmlEngine &engine)\n{\n"
                          "    engine.load(QUrl(QStringLiteral(\":/qt/qml/Zorvath/Mid/Main.qml\")));\n"
                          "    QFile own(QStringLiteral(\":/qt/qml/Zorvath/Base/Data.js\"));\n}\n")
            << QStringList{violation(u"src/Base/Use.cpp:3"_s, u"base"_s, u"mid"_s)};
        QTest::newRow("C++ loading QML by URL")
            << u"src/Base/Use.cpp"_s
            << QByteArray("void load(QQmlEngine &engine)\n{\n"
                          "    engine.load(QUrl(QStringLiteral(\"qrc:/qt/qml/Zorvath/Mid/Main.qml\")));\n}\n")
            << QStringList{violation(u"src/Base/Use.cpp:3"_s, u"base"_s, u"mid"_s)};
    }

    void reportsEveryUseOutsideDepends()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, violations);
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        // Every row gets a fresh tree, so a file from one row cannot cause a violation in another.
        for (const auto &[path, text] : fixtureFiles)
            QVERIFY(writeFile(tree.filePath(path), text));
        QVERIFY(writeFile(tree.filePath(file), content));

        QProcess check;
        // The script comes from the source tree, but the tree it checks is the temporary one
        // passed as its argument.
        check.start(u"bash"_s, {QStringLiteral(ZORVATH_SOURCE_DIR "/scripts/check-layers.sh"), tree.path()});
        QVERIFY(check.waitForFinished());
        // Comes before the output is read, so an error in the script shows up as its own message.
        QCOMPARE(check.readAllStandardError(), QByteArray());
        QStringList lines = QString::fromUtf8(check.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);

        QVERIFY(!lines.isEmpty());
        // Taken off the list, so that the remaining lines can be compared with the violations as
        // they are.
        const QString summary = lines.takeLast();
        // Base, Mid, Top and Top/Sub make four. Adding a layer to fixtureFiles means changing this
        // number too.
        QVERIFY2(summary.startsWith(u"check-layers: 4 layers"_s), qPrintable(summary));
        QVERIFY2(summary.endsWith(u", %1 violations"_s.arg(violations.size())), qPrintable(summary));
        // Compares order as well as content, so a row has to list its violations in the order the
        // script prints them.
        QCOMPARE(lines, violations);
        // The exit code only tells whether there were violations; their number is in the summary.
        QCOMPARE(check.exitCode(), violations.isEmpty() ? 0 : 1);
    }
};

QTEST_GUILESS_MAIN(tst_CheckLayers)
#include "tst_CheckLayers.moc"
