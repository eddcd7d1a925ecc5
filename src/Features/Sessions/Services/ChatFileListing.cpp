#include "Features/Sessions/Services/ChatFileListing.h"

#include "Features/Sessions/Models/ChatSessionCoding.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
// Names are handed to the other threads in batches as the folder is read, so
// the stats run beside the reading; a folder of one batch or less is one pass
// on the listing's thread. A stat costs about 2 µs.
constexpr qsizetype namesPerBatch = 500;
constexpr int maxThreads = 8;

qint64 modificationNanoseconds(const struct stat &status)
{
    return qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
}

struct DirectoryCloser
{
    void operator()(DIR *directory) const { ::closedir(directory); }
};

bool looksLikeChatFile(QByteArrayView name)
{
    return !name.startsWith('.') && name.size() >= 5 && qstrnicmp(name.data() + name.size() - 5, ".json", 5) == 0;
}

// The id a "*.json" file name gives. Only an ASCII name can hold one, so its
// bytes are the name's text, and they sort as it does.
std::optional<QUuid> chatFileId(QByteArrayView name)
{
    const QByteArrayView stem = name.chopped(5);
    if (std::any_of(stem.cbegin(), stem.cend(), [](char ch) { return uchar(ch) >= 0x80; }))
        return std::nullopt;
    return ChatSessionCoding::uuidFromText(QString::fromLatin1(stem));
}

// A name whose file is gone by now, or is not a regular file, is left out.
QList<ChatFileListing::File> chatFiles(int folderDescriptor, const QList<QByteArray> &names)
{
    QList<ChatFileListing::File> files;
    files.reserve(names.size());
    for (const QByteArray &name : names) {
        const auto id = chatFileId(name);
        struct stat status;
        if (id && ::fstatat(folderDescriptor, name.constData(), &status, 0) == 0 && S_ISREG(status.st_mode))
            files.append({name, *id, modificationNanoseconds(status)});
    }
    return files;
}

// The last batch is this thread's own, so the listing ends even when no other
// thread is free.
QList<ChatFileListing::File> listChatFiles(QThreadPool &threads, DIR *directory)
{
    const int folderDescriptor = ::dirfd(directory);
    QList<QFuture<QList<ChatFileListing::File>>> handedOn;
    QList<QByteArray> batch;
    while (const dirent *entry = ::readdir(directory)) {
        if (!looksLikeChatFile(entry->d_name))
            continue;
        batch.append(QByteArray(entry->d_name));
        if (batch.size() == namesPerBatch) {
            handedOn.append(QtConcurrent::run(&threads, [folderDescriptor, names = std::exchange(batch, {})] {
                return chatFiles(folderDescriptor, names);
            }));
        }
    }
    const QList<ChatFileListing::File> own = chatFiles(folderDescriptor, batch);
    QList<ChatFileListing::File> files;
    for (const QFuture<QList<ChatFileListing::File>> &other : std::as_const(handedOn))
        files.append(other.result());
    files.append(own);
    return files;
}
}

ChatFileListing::ChatFileListing(const QString &folder)
{
    m_threads.setMaxThreadCount(maxThreads);
    // Opened here, so a folder that is not there starts no thread.
    std::unique_ptr<DIR, DirectoryCloser> directory(::opendir(QFile::encodeName(folder).constData()));
    if (!directory) {
        m_files = QtFuture::makeReadyFuture(QList<File>());
        return;
    }
    m_files = QtConcurrent::run(&m_threads, [this, directory = std::shared_ptr<DIR>(std::move(directory))] {
        return listChatFiles(m_threads, directory.get());
    });
}

ChatFileListing::~ChatFileListing()
{
    m_threads.waitForDone();
}

QList<ChatFileListing::File> ChatFileListing::take()
{
    return m_files.result();
}

// A plain stat: QFileInfo's local-time dates are slower.
std::optional<qint64> ChatFileListing::modifiedNanoseconds(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return modificationNanoseconds(status);
}
