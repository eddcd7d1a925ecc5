/*
 * Reads what a running sub-task has left in its folder and merges it into the live progress table.
 * lookAll does the file work and only reads the table; apply takes one look's tail and file list,
 * changes the table and tells the caller whether anything needs showing. Keeping the two apart
 * lets the slow half run on another thread.
 */
#include "Features/Collab/Services/ProgressScan.h"

#include "Features/Collab/Services/TaskFolder.h"

#include <QDir>
#include <QFile>

namespace ProgressScan {

namespace {

bool isBlankLine(QStringView line)
{
    return std::ranges::all_of(line, [](QChar c) { return c == u' ' || c == u'\t'; });
}

TaskProgressInfo &entryFor(QHash<qint64, TaskProgressInfo> &progress, qint64 taskId, const QDateTime &now)
{
    auto found = progress.find(taskId);
    if (found == progress.end()) {
        TaskProgressInfo fresh;
        fresh.startTime = now;
        found = progress.insert(taskId, fresh);
    }
    return *found;
}

} // namespace

// Walks backwards from line end to line start, and prepending keeps the lines in file order. Blank
// lines are skipped without counting towards the six.
std::optional<QString> progressTail(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // From the end, so a long file costs only its last lines.
    QList<QStringView> kept;
    qsizetype end = text.size();
    while (end >= 0 && kept.size() < keptProgressLines) {
        // At end 0 the search is skipped, because lastIndexOf would take -1 as the last character
        // and search the whole text again.
        const qsizetype start = end > 0 ? text.lastIndexOf(u'\n', end - 1) + 1 : 0;
        const QStringView line = QStringView(text).sliced(start, end - start);
        if (!isBlankLine(line))
            kept.prepend(line);
        if (start == 0)
            break;
        end = start - 1;
    }
    QString tail;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (i > 0)
            tail += u'\n';
        tail += kept.at(i);
    }
    return tail;
}

std::optional<QString> readProgressTail(const QString &taskFolder)
{
    QFile file(QDir(taskFolder).filePath(TaskFolder::progressName));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Only the end of a long file is read: a window that grows until it holds
    // six lines, its first, cut line dropped.
    const qint64 size = file.size();
    // The window grows from 16 KiB to 64 KiB and so on. A 40,000-byte file is first read from byte
    // 23,616; if that holds too few lines, the next window covers the whole file and its tail is
    // returned, however short.
    for (qint64 window = tailWindowBytes;; window *= 4) {
        const qint64 start = std::max<qint64>(0, size - window);
        if (!file.seek(start))
            return std::nullopt;
        QByteArray bytes = file.read(size - start);
        // Dropping the cut line also removes a UTF-8 character split by the window's start.
        // Without a newline nothing is removed, but a single line is too few, so the window grows.
        if (start > 0)
            bytes.remove(0, bytes.indexOf('\n') + 1);
        const std::optional<QString> tail = progressTail(QString::fromUtf8(bytes));
        if (start == 0 || (tail && tail->count(u'\n') + 1 >= keptProgressLines))
            return tail;
    }
}

QStringList discoveredFiles(const QString &taskFolder)
{
    QStringList files;
    for (const QString &name : TaskFolder::artifactNames(taskFolder))
        files.append(TaskFolder::artifactsName + u'/' + name);
    files.append(TaskFolder::strayNames(taskFolder));
    return files;
}

QList<Look> lookAll(const QList<std::pair<qint64, QString>> &folders, const QHash<qint64, TaskProgressInfo> &progress)
{
    QList<Look> looks;
    looks.reserve(folders.size());
    for (const auto &[taskId, folder] : folders) {
        Look look{taskId, readProgressTail(folder), discoveredFiles(folder)};
        if (const auto known = progress.constFind(taskId); known != progress.cend() && known->discoveredFiles == look.files)
            look.files = known->discoveredFiles;
        looks.append(std::move(look));
    }
    return looks;
}

// A tail always counts as an update, even when its text is unchanged, while a missing tail leaves
// the old text in place. With no tail, no files and no entry, nothing is created.
Change apply(QHash<qint64, TaskProgressInfo> &progress, qint64 taskId, const std::optional<QString> &tail,
             const QStringList &files, const QDateTime &now)
{
    Change change = Change::none;
    if (tail) {
        entryFor(progress, taskId, now).agentProgress = tail;
        change = Change::updated;
    }
    // Looked up only after the tail is stored, since that may insert an entry and invalidate
    // earlier iterators.
    const auto existing = progress.find(taskId);
    const QStringList previous = existing == progress.end() ? QStringList() : existing->discoveredFiles;
    if (files != previous) {
        TaskProgressInfo &entry = entryFor(progress, taskId, now);
        entry.discoveredFiles = files;
        // Only growth moves the time: going from 2 to 3 files does, while a removal or a rename is
        // stored without it.
        if (files.size() > previous.size())
            entry.lastFileChangeTime = now;
        return Change::updated;
    }
    if (existing == progress.end())
        return change;
    const QDateTime lastRefresh = existing->lastUIRefreshTime.value_or(QDateTime());
    // An entry never refreshed is due at once; after that more than 30,000 ms must have passed.
    // The time is stamped even when the new tail makes the answer updated.
    if (!lastRefresh.isValid() || lastRefresh.msecsTo(now) > redrawAfterSeconds * 1000) {
        existing->lastUIRefreshTime = now;
        return change == Change::updated ? change : Change::redraw;
    }
    return change;
}

} // namespace ProgressScan
