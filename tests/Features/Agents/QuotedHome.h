#pragma once

#include "Platform/HomeDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// A temporary home folder whose path holds a blank and a single quote, so
// every command line built from it must quote it. Points HomeDirectory and
// $HOME at it while it lives.
class QuotedHome
{
public:
    QuotedHome()
        : m_dir(QDir::tempPath() + QStringLiteral("/zorvath it's home-XXXXXX"))
        , m_previousHome(qgetenv("HOME"))
    {
        HomeDirectory::setOverride(m_dir.path());
        qputenv("HOME", QFile::encodeName(m_dir.path()));
    }
    ~QuotedHome()
    {
        HomeDirectory::clearOverride();
        qputenv("HOME", m_previousHome);
    }
    QuotedHome(const QuotedHome &) = delete;
    QuotedHome &operator=(const QuotedHome &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &relativePath) const { return QDir(m_dir.path()).filePath(relativePath); }

    void writeFile(const QString &relativePath, const QByteArray &content) const
    {
        const QString target = filePath(relativePath);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("QuotedHome: could not write %s", qPrintable(target));
    }
    QByteArray readFile(const QString &relativePath) const
    {
        QFile file(filePath(relativePath));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_previousHome;
};
