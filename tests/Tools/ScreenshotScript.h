#pragma once

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// scripts/screenshot.sh and the renderer it runs, started from a test.
struct ScreenshotScript
{
    struct Run
    {
        int exitCode = -1; // -1 when the process crashed or was killed
        QString standardOutput;
        QString output; // standard output and standard error

        // What a failed run said of its failures: the screens that failed,
        // or the end of its output when none is named.
        QString failures() const
        {
            QStringList failed;
            for (const QString &line : output.split(QLatin1Char('\n'))) {
                if (line.startsWith(QLatin1String("FAIL")))
                    failed.append(line);
            }
            const QString exit = QStringLiteral("exit code %1\n").arg(exitCode);
            return exit + (failed.isEmpty() ? output.right(4000) : failed.join(QLatin1Char('\n')));
        }
    };

    static QString rendererPath() { return QStringLiteral(ZORVATH_BINARY_DIR "/bin/zorvath-screenshots"); }

    // Why the renderer cannot run on this machine, or nothing when it can.
    static QString missingTool()
    {
        if (!QFileInfo(rendererPath()).isExecutable())
            return QStringLiteral("the screenshot renderer is not built");
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
            return QStringLiteral("node is missing: the stand-in hosted service cannot run");
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            return QStringLiteral("xvfb-run is missing");
        return {};
    }

    static Run runProcess(const QString &program, const QStringList &arguments,
                          const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        if (!process.waitForFinished(720'000)) // every screen in one run
            process.kill();
        process.waitForFinished();
        const QString standardOutput = QString::fromUtf8(process.readAllStandardOutput());
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, standardOutput,
                standardOutput + QString::fromUtf8(process.readAllStandardError())};
    }

    static Run runScript(const QStringList &arguments,
                         QProcessEnvironment environment = QProcessEnvironment::systemEnvironment())
    {
        environment.insert(QStringLiteral("ZORVATH_BUILD_DIR"), QStringLiteral(ZORVATH_BINARY_DIR));
        return runProcess(QStringLiteral("bash"),
                          QStringList{QStringLiteral(ZORVATH_SOURCE_DIR "/scripts/screenshot.sh")} + arguments, environment);
    }

    static QStringList listedScreens()
    {
        const Run listed = runScript({QStringLiteral("--list")});
        if (listed.exitCode != 0)
            return {};
        QStringList names;
        for (const QString &line : listed.standardOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            names.append(line.section(QLatin1Char(' '), 0, 0));
        return names;
    }
};
