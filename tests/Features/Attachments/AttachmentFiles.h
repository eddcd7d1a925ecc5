#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

// Files to attach, made in a temporary folder.
struct AttachmentFiles
{
    QTemporaryDir dir;

    QString path(const QString &relative) const { return dir.filePath(relative); }
    QUrl url(const QString &relative) const { return QUrl::fromLocalFile(path(relative)); }

    QString write(const QString &relative, const QByteArray &content = "content") const
    {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(content);
        return file;
    }
    // A file of exactly `size` bytes, without writing them all.
    QString sized(const QString &relative, qint64 size) const
    {
        const QString file = write(relative, {});
        QFile(file).resize(size);
        return file;
    }
    // A real image of the given pixel size in the format its extension names.
    QString image(const QString &relative, int width = 3, int height = 2) const
    {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.save(file, QFileInfo(file).suffix().toLower().toLatin1().constData());
        return file;
    }
    QString folder(const QString &relative) const
    {
        QDir().mkpath(path(relative));
        return path(relative);
    }
};
