#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <QThreadPool>
#include <QUuid>

#include <optional>

// The chat files of one folder with their modification times, listed on
// threads of its own from the moment it is made, so that the folder's index
// can be read meanwhile. Files are found as QDir lists "*.json" files (any
// case, no hidden ones, links followed, broken ones left out), with one stat
// relative to the folder per file: ten thousand chats build no path and no
// QFileInfo. A large folder's stats are spread over a few threads.
class ChatFileListing
{
public:
    struct File
    {
        QByteArray name;
        QUuid id;
        qint64 modifiedNanoseconds = 0;
    };

    explicit ChatFileListing(const QString &folder);
    ~ChatFileListing();
    ChatFileListing(const ChatFileListing &) = delete;
    ChatFileListing &operator=(const ChatFileListing &) = delete;

    // Waits for the listing; empty when the folder cannot be read. In the
    // folder's own order.
    QList<File> take();

    // One file's modification time as the listing gives it, for a time
    // compared with the listed ones; none when the file cannot be read.
    static std::optional<qint64> modifiedNanoseconds(const QString &path);

private:
    QThreadPool m_threads;
    QFuture<QList<File>> m_files;
};
