/*
 * Installs the build into a temporary prefix once, then examines the result from outside. The
 * first step fills the prefix that the later tests read, so nothing here works without it.
 * Table-driven tests take each binary, or each desktop file, through a system tool started as a
 * child process, and judge its exit code and merged output. The last test starts the installed
 * program itself and draws its conclusions from the trace lines it prints, its memory map and the
 * files it leaves behind.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The id comes in from the build as a macro and forms the file names of the desktop entry, the
// metainfo and the icons.
const QString appId = QStringLiteral(ZORVATH_APP_ID);

// The result of one finished child process. An exit code of -1 stands for a process that did not
// start, crashed or ran out of time.
struct Run
{
    int exitCode = -1;
    QString output;
};

// Blocks until the program ends or timeoutMs passes, two minutes by default. Callers compare the
// exit code with 0, so -1 fails them like an ordinary error, and the output read so far still goes
// into the message.
Run run(const QString &program, const QStringList &arguments, int timeoutMs = 120000)
{
    QProcess process;
    // Error output joins standard output, so a failing tool's complaint appears in the test's
    // message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // The wait also returns false when the program could not be started; the exit status then
    // tells a crash from a normal end.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit)
        return {-1, QString::fromLocal8Bit(process.readAll())};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAll())};
}

// Gives an empty array both for an empty file and for one that cannot be opened, so a caller that
// checks for the absence of something must first check that it got content.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The program and its modules, by their names and their paths in the prefix.
const QList<std::pair<const char *, QString>> binaries{
    {"program", u"bin/zorvath"_s},
    {"web engine module", u"lib/zorvath/libzorvath_webengine.so"_s},
    {"multimedia module", u"lib/zorvath/libzorvath_multimedia.so"_s},
    {"crypto module", u"lib/zorvath/libzorvath_crypto.so"_s},
    {"WebSocket module", u"lib/zorvath/libzorvath_websocket.so"_s},
};

} // namespace

// `cmake --install` into a temporary prefix lays the program out as a desktop
// application, and the installed program runs from there with what it ships.
class tst_InstalledProgram : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests of the class and deleted with its content when the test object goes.
    QTemporaryDir m_prefix;

    QString installed(const QString &relativePath) const { return m_prefix.filePath(relativePath); }

private Q_SLOTS:
    // Runs before the other tests and before their data functions; when a check fails here, Qt
    // Test runs none of them.
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        const Run install = run(QStringLiteral(CMAKE_COMMAND), {u"--install"_s, QStringLiteral(ZORVATH_BINARY_DIR), u"--prefix"_s, m_prefix.path()});
        QVERIFY2(install.exitCode == 0, qPrintable(install.output));
    }

    void laysOutTheProgramItsLibrariesAndResources()
    {
        // These two must be executable as well as present; for the files below, being there is
        // enough.
        const QStringList programs{u"bin/zorvath"_s, u"libexec/zorvath/launchctl/launchctl"_s};
        for (const QString &program : programs)
            QVERIFY2(QFileInfo(installed(program)).isExecutable(), qPrintable(program));
        const QStringList files{
            u"lib/zorvath/libzorvath_webengine.so"_s, u"lib/zorvath/libzorvath_multimedia.so"_s,
            u"lib/zorvath/libzorvath_crypto.so"_s, u"lib/zorvath/libzorvath_websocket.so"_s,
            u"share/zorvath/orvane-core-version.json"_s,
            u"share/zorvath/orvane-bundle.tar.gz"_s, u"share/zorvath/BundledPluginCatalog"_s,
            u"share/zorvath/BundledSkillCatalog"_s, u"share/zorvath/DesignSystems"_s,
            u"libexec/zorvath/launchctl/launchctl.mjs"_s, u"share/applications/%1.desktop"_s.arg(appId),
            u"share/metainfo/%1.metainfo.xml"_s.arg(appId), u"share/icons/hicolor/scalable/apps/%1.svg"_s.arg(appId)};
        for (const QString &file : files)
            QVERIFY2(QFileInfo::exists(installed(file)), qPrintable(file));
        // For size 48 this reads share/icons/hicolor/48x48/apps/ and expects 48 by 48 pixels. A
        // missing or unreadable image gives an invalid size, so the comparison covers existence
        // too.
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
            const QString icon = installed(u"share/icons/hicolor/%1x%1/apps/%2.png"_s.arg(size).arg(appId));
            QCOMPARE(QImageReader(icon).size(), QSize(size, size));
        }
    }

    // The program and its libraries name no folder of the build: their
    // constant data holds neither the build's nor the sources' path.
    void namesNoFolderOfTheBuild_data()
    {
        QTest::addColumn<QString>("file");
        for (const auto &[name, file] : binaries)
            QTest::newRow(name) << file;
    }

    void namesNoFolderOfTheBuild()
    {
        QFETCH(QString, file);
#if defined(__SANITIZE_ADDRESS__)
        // Ends the test here, before any tool is looked up.
        QSKIP("AddressSanitizer records the path of every object file in the program");
#endif
        const QString objcopy = QStandardPaths::findExecutable(u"objcopy"_s);
        QVERIFY2(!objcopy.isEmpty(), "objcopy (binutils) is missing");
        QTemporaryDir work;
        const QString data = work.filePath(u"rodata"_s);
        // Copies the raw bytes of the read-only data section alone into a file, where a path
        // stored as a string constant can be found by a plain search.
        const Run dump = run(objcopy, {u"-O"_s, u"binary"_s, u"--only-section=.rodata"_s, installed(file), data});
        QVERIFY2(dump.exitCode == 0, qPrintable(dump.output));
        const QByteArray constants = readFile(data);
        // Without this, an empty dump would pass both searches below.
        QVERIFY(!constants.isEmpty());
        QVERIFY(!constants.contains(QByteArrayLiteral(ZORVATH_BINARY_DIR)));
        QVERIFY(!constants.contains(QByteArrayLiteral(ZORVATH_SOURCE_DIR)));
    }

    // They link only the system's libraries, and the modules are opened by
    // their paths: no file, built or installed, has a run path, whose empty
    // entries would look for libraries in the folder the program starts in.
    void carriesNoRunPath_data()
    {
        QTest::addColumn<QString>("path");
        for (const auto &[name, file] : binaries) {
            // Each binary gives two rows, one for the installed file and one for the file in the
            // build, so five binaries make ten rows.
            QTest::addRow("installed %s", name) << installed(file);
            // The build keeps them in one bin folder, so only the file name is carried over:
            // lib/zorvath/libzorvath_crypto.so becomes bin/libzorvath_crypto.so.
            const QString built = QStringLiteral(ZORVATH_BINARY_DIR "/bin/") + QFileInfo(file).fileName();
            QTest::addRow("built %s", name) << built;
        }
    }

    void carriesNoRunPath()
    {
        QFETCH(QString, path);
        const QString readelf = QStandardPaths::findExecutable(u"readelf"_s);
        QVERIFY2(!readelf.isEmpty(), "readelf (binutils) is missing");
        const Run dynamic = run(readelf, {u"--dynamic"_s, u"--wide"_s, path});
        QVERIFY2(dynamic.exitCode == 0, qPrintable(dynamic.output));
        // A needed library in the listing proves that the dynamic section was really printed;
        // otherwise the absence of a run path below would mean nothing.
        QVERIFY2(dynamic.output.contains(u"(NEEDED)"_s), qPrintable(dynamic.output));
        QVERIFY2(!dynamic.output.contains(u"(RUNPATH)"_s) && !dynamic.output.contains(u"(RPATH)"_s),
                 qPrintable(dynamic.output));
    }

    void desktopEntryAndMetainfoValidate_data()
    {
        QTest::addColumn<QString>("validator");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        QTest::newRow("desktop entry") << u"desktop-file-validate"_s << QStringList()
                                       << u"share/applications/%1.desktop"_s.arg(appId);
        // The option keeps the validator off the network, so the result does not depend on a
        // connection.
        QTest::newRow("AppStream metainfo") << u"appstreamcli"_s << QStringList{u"validate"_s, u"--no-net"_s}
                                            << u"share/metainfo/%1.metainfo.xml"_s.arg(appId);
    }

    void desktopEntryAndMetainfoValidate()
    {
        QFETCH(QString, validator);
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        const QString program = QStandardPaths::findExecutable(validator);
        QVERIFY2(!program.isEmpty(), qPrintable(validator + u" is missing (scripts/debian-packages.txt)"_s));
        const Run validation = run(program, arguments << installed(file));
        QVERIFY2(validation.exitCode == 0, qPrintable(validation.output));
        const QString text = QString::fromUtf8(readFile(installed(file)));
        // A validator accepts any well-formed id, so the file is also searched for this program's
        // own.
        QVERIFY(text.contains(appId));
    }

    // Started offscreen from the prefix with a home of its own, the program
    // reaches its sign-in screen with the resources and libraries under the
    // prefix, having loaded none of the libraries it loads at first use, and
    // moves the data an earlier version kept below ~/.local/share to
    // XDG_DATA_HOME.
    void startsFromItsPrefixOntoItsFirstScreen()
    {
        QTemporaryDir user;
        const QString home = user.filePath(u"home"_s);
        // The data folder lies beside the home and not in it, so the old place (home/.local/share)
        // and the new one (data) differ and a move can be seen.
        const QString dataHome = user.filePath(u"data"_s);
        const QString legacyIndex = home + u"/.local/share/Zorvath/chat-sessions/index.json"_s;
        QDir().mkpath(QFileInfo(legacyIndex).absolutePath());
        QFile legacy(legacyIndex);
        QVERIFY(legacy.open(QIODevice::WriteOnly) && legacy.write("[]\n") == 3);
        // Closing writes the buffered bytes out before the program starts and looks for them.
        legacy.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, home);
        environment.insert(u"XDG_CONFIG_HOME"_s, home + u"/.config"_s);
        environment.insert(u"XDG_CACHE_HOME"_s, home + u"/.cache"_s);
        environment.insert(u"XDG_DATA_HOME"_s, dataHome);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        // Turns on the trace category whose phase= lines the checks below search for.
        environment.insert(u"QT_LOGGING_RULES"_s, u"com.orvane.installer.Startup.trace.debug=true"_s);
        environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
        // An inherited value must not reach the program, which is to find its resources under the
        // prefix.
        environment.remove(u"ZORVATH_RESOURCES_DIR"_s);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.setWorkingDirectory(user.path());
        program.start(installed(u"bin/zorvath"_s), {});
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        QByteArray output;
        // Each poll takes what has arrived and appends it, so a line split between two reads is
        // still found. An early exit of the program ends the wait at once instead of after 60
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT((output += program.readAll()).contains("phase=first_frame screen=sign_in ")
                                     || program.state() == QProcess::NotRunning,
                                 60000);
        // The map exists only while the process lives, so it is read before the program is told to
        // end.
        const QByteArray mapped = readFile(u"/proc/%1/maps"_s.arg(program.processId()));
        program.terminate();
        QVERIFY(program.waitForFinished(30000));
        output += program.readAll();
        // The wait above also ends when the program stops, so the phase line is checked once more
        // with the last output added.
        QVERIFY2(output.contains("phase=first_frame screen=sign_in "), output.constData());
        // Shows that the map was read at all: an empty one would pass the loop below.
        QVERIFY(mapped.contains("libQt6Quick.so"));
        // The names are matched as parts of paths, so libQt6WebEngine also covers libraries such
        // as libQt6WebEngineCore.
        for (const char *library : {"libQt6WebSockets", "libzorvath_websocket", "libQt6WebEngine", "libQt6Multimedia",
                                    "libcmark-gfm", "libvterm"})
            QVERIFY2(!mapped.contains(library), library);
        // The space at the end closes the last value, so a longer path that merely begins with
        // lib/zorvath does not match.
        const QByteArray folders = "phase=program_folders resources=" + QFile::encodeName(installed(u"share/zorvath"_s))
                                   + " modules=" + QFile::encodeName(installed(u"lib/zorvath"_s)) + ' ';
        QVERIFY2(output.contains(folders), output.constData());

        // The content must arrive unchanged and the old file must be gone: a move, not a copy.
        QCOMPARE(readFile(dataHome + u"/Zorvath/chat-sessions/index.json"_s), QByteArray("[]\n"));
        QVERIFY(!QFileInfo::exists(legacyIndex));
    }
};

// The test itself needs no display; the only window belongs to the child process.
QTEST_GUILESS_MAIN(tst_InstalledProgram)
#include "tst_InstalledProgram.moc"
