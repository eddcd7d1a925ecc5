#pragma once

#include "AtomicFileWriter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <expected>
#include <optional>

// Reading and writing our JSON files: pretty-printed, sorted keys (QJsonObject
// keeps them sorted), written through AtomicFileWriter so a failed write
// leaves the old file whole. Every file written is 0600 and every folder
// created for it 0700, whatever the umask.
namespace AtomicJsonFile {

enum class Mode {
    OwnerOnly,   // the app's own files: never written through a symbolic link
    FollowLinks, // the core's files, which a user may keep elsewhere behind a link
};

using Folder = AtomicFileWriter::Folder;

enum class ReadStatus { Ok, Missing, Corrupt };

struct ReadResult
{
    ReadStatus status = ReadStatus::Missing;
    QJsonDocument document;
    QString error;

    bool ok() const { return status == ReadStatus::Ok; }
    QJsonObject object() const { return document.object(); }
};

// The steps every write shares (link refusal, folder, 0600 before any byte,
// checked atomic replace) around content written by `writeContent`.
std::expected<void, QString> writeThrough(const QString &path, Mode mode, const AtomicFileWriter::ContentWriter &writeContent,
                                          Folder folder = Folder::Create);
std::expected<void, QString> writeBytes(const QString &path, const QByteArray &bytes, Mode mode = Mode::OwnerOnly,
                                        Folder folder = Folder::Create);
std::expected<void, QString> write(const QString &path, const QJsonDocument &document, Mode mode = Mode::OwnerOnly);
std::expected<void, QString> write(const QString &path, const QJsonObject &object, Mode mode = Mode::OwnerOnly);

ReadResult read(const QString &path);
// The object a JSON file holds; none when the file is missing, unreadable, no
// JSON or no object.
std::optional<QJsonObject> readObject(const QString &path);

// Moves a corrupt file out of the way ("<path>.corrupt-<epoch s>") so the next
// write cannot destroy what was in it. Returns the new path, or an error.
std::expected<QString, QString> moveAside(const QString &path, const QString &suffixStem = QStringLiteral("corrupt"));

// Keeps a private copy of a file whose entries were only partly read
// ("<path>.<stem>-<epoch s>") before the entries that were read replace it.
// Returns the copy's path, or an error.
std::expected<QString, QString> copyAside(const QString &path, const QString &suffixStem = QStringLiteral("partial"));

} // namespace AtomicJsonFile
