/*
 * Deletes an agent's session files and prints each step to standard output. removeSessionFiles
 * checks the id, removes the index, then the transcripts in name order, and returns how many files
 * went. A failure on the index does not stop the transcripts, but the first transcript that cannot
 * be removed ends the run.
 */
#include "Features/Budget/Services/AgentSessionReset.h"

#include "Platform/HomeDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace AgentSessionReset {

namespace {

// The reset's console lines, on standard output with its tag.
void print(const QString &line)
{
    QTextStream(stdout) << QStringLiteral("[AgentBudgetListSection] ") << line << Qt::endl;
}

// The id comes from a rule in a hand-editable file; it must not lead outside the agents folder.
bool isPlainComponent(const QString &agentId)
{
    return !agentId.isEmpty() && agentId != QLatin1String(".") && agentId != QLatin1String("..")
        && !agentId.contains(QLatin1Char('/')) && !agentId.contains(QChar::Null);
}

} // namespace

// Puts the id into the path unchecked; removeSessionFiles tests it with isPlainComponent before
// calling this.
QString sessionsDirectory(const QString &agentId)
{
    return HomeDirectory::orvaneFilePath(QStringLiteral("agents/") + agentId + QStringLiteral("/sessions"));
}

int removeSessionFiles(const QString &agentId)
{
    print(QStringLiteral("🔄 Starting reset for agent ID: ") + agentId);
    if (!isPlainComponent(agentId)) {
        print(QStringLiteral("⚠️ Refusing agent ID that is not a plain folder name"));
        return 0;
    }
    const QString folder = sessionsDirectory(agentId);
    print(QStringLiteral("📂 Sessions directory: ") + folder);
    print(QStringLiteral("📋 Attempting to reset by removing session files"));

    int deleted = 0;
    QDir directory(folder);
    const QString index = directory.filePath(QStringLiteral("sessions.json"));
    // exists() follows links and reports a dangling one as missing, hence the second test.
    // Removing a link leaves its target alone.
    if (QFileInfo::exists(index) || QFileInfo(index).isSymLink()) {
        QFile indexFile(index);
        if (indexFile.remove()) {
            print(QStringLiteral("✅ Deleted: sessions.json"));
            deleted = 1;
        } else {
            print(QStringLiteral("⚠️ Failed to delete sessions.json: ") + indexFile.errorString());
        }
    }

    if (!directory.exists()) {
        print(QStringLiteral("⚠️ Error reading sessions directory: no such folder ") + folder);
    } else {
        // Hidden and System bring in dot files and broken links; subfolders are not listed.
        const QStringList names = directory.entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
        for (const QString &name : names) {
            if (!name.endsWith(QLatin1String(".jsonl")))
                continue;
            QFile transcript(directory.filePath(name));
            if (!transcript.remove()) {
                print(QStringLiteral("⚠️ Error reading sessions directory: ")
                      + transcript.errorString());
                // Files already deleted stay deleted and counted: with the index gone and the
                // third transcript failing, the result is 3.
                break;
            }
            print(QStringLiteral("✅ Deleted: ") + name);
            ++deleted;
        }
    }

    if (deleted < 1)
        print(QStringLiteral("⚠️ No session files found to delete"));
    else
        print(QStringLiteral("✅ Successfully deleted %1 session file(s)").arg(deleted));
    return deleted;
}

} // namespace AgentSessionReset
