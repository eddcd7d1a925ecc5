#include "WorkspaceTextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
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
    const QString path = pathOf(folder, name);
    if (!QFileInfo(folder).isDir())
        return std::unexpected(QStringLiteral("Folder %1 does not exist").arg(folder));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return std::unexpected(QStringLiteral("Could not open %1 for writing: %2").arg(path, file.errorString()));
    const QByteArray bytes = content.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return std::unexpected(QStringLiteral("Could not write %1: %2").arg(path, reason));
    }
    if (!file.commit())
        return std::unexpected(QStringLiteral("Could not save %1: %2").arg(path, file.errorString()));
    return {};
}

} // namespace WorkspaceTextFile
