#include "WorkspaceTextFile.h"

#include "Platform/AtomicJsonFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace WorkspaceTextFile {

namespace {
QString pathOf(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name);
}
}

QString read(const QString &folder, const QString &name)
{
    QFile file(pathOf(folder, name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(file.readAll());
    return decoder.hasError() ? QString() : text;
}

std::expected<void, QString> write(const QString &folder, const QString &name, const QString &content)
{
    if (!QFileInfo(folder).isDir())
        return std::unexpected(QStringLiteral("Folder %1 does not exist").arg(folder));
    // Owner-only like the app's other files; a persona file the user keeps
    // elsewhere behind a link is the core's to read and stays linked.
    return AtomicJsonFile::writeBytes(pathOf(folder, name), content.toUtf8(), AtomicJsonFile::Mode::FollowLinks);
}

} // namespace WorkspaceTextFile
