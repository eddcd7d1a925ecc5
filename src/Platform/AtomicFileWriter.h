#pragma once

#include <QByteArrayView>
#include <QString>

#include <expected>
#include <functional>

// The one way the app replaces a file of its own. The bytes go into a
// temporary file beside the target; every write, the fsync of that file and
// its close are checked before the rename, and the folder is synced after it.
// On any failure the temporary file goes and the target stays as it was.
// QSaveFile is not used: it reports a small buffered write as done and renames
// a cut file over the original when its flush fails on a full disk.
namespace AtomicFileWriter {

enum class Links {
    Refuse, // a symbolic link in the target's place, dangling or not, is never written through
    Follow, // the link's target is replaced, the link kept
};

// Whether a write makes the file's missing folders (0700) or fails without them.
enum class Folder { Create, MustExist };

enum class FileMode {
    OwnerOnly,    // 0600 from the first byte, whatever the umask
    KeepExisting, // the replaced file's mode; a new file the umask's default
};

struct Options
{
    Links links = Links::Refuse;
    Folder folder = Folder::Create;
    FileMode fileMode = FileMode::OwnerOnly;
};

// Writes the content into the open temporary file; a failure is its errno.
using ContentWriter = std::function<std::expected<void, int>(int descriptor)>;

// A failure is a sentence naming the file and the reason (a full disk and a
// missing permission each in plain words).
std::expected<void, QString> write(const QString &path, const ContentWriter &writeContent, Options options = {});
std::expected<void, QString> writeBytes(const QString &path, QByteArrayView bytes, Options options = {});

// Every byte to the descriptor, retrying short writes; a failure is its errno.
std::expected<void, int> writeAll(int descriptor, QByteArrayView bytes);

// The reason an errno gives, in the words the failures above use.
QString reason(int error);

} // namespace AtomicFileWriter
