/*
 * Lists folders and, while a Scope is alive on the thread, keeps each listing in the innermost
 * Scope's hash. The pointer to that Scope is thread-local, so threads never share a cache and need
 * no lock.
 */
#include "Features/WorkspaceTree/Services/WorkspaceDirectoryReads.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

thread_local WorkspaceDirectoryReads::Scope *currentScope = nullptr;

QList<WorkspaceDirectoryReads::Entry> readFromDisk(const QString &folder)
{
    // The iterator's entries carry the type the directory read gave, so only
    // links cost a stat of their own.
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QList<WorkspaceDirectoryReads::Entry> read;
    while (entries.hasNext()) {
        const QFileInfo info = entries.nextFileInfo();
        read.append({info.fileName(), info.isDir(), info.exists()});
    }
    return read;
}

} // namespace

WorkspaceDirectoryReads::Scope::Scope()
    : m_outer(currentScope)
{
    currentScope = this;
}

WorkspaceDirectoryReads::Scope::~Scope()
{
    // Scopes must end in reverse order, on the thread that made them, or this would restore the
    // wrong one.
    currentScope = m_outer;
}

QList<WorkspaceDirectoryReads::Entry> WorkspaceDirectoryReads::read(const QString &folder)
{
    if (!currentScope)
        return readFromDisk(folder);
    // Empty listings are stored too, so an unreadable folder is not tried again within the scope.
    auto known = currentScope->m_reads.constFind(folder);
    if (known == currentScope->m_reads.cend())
        known = currentScope->m_reads.insert(folder, readFromDisk(folder));
    return known.value();
}
