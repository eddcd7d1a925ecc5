#pragma once

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

class FileLauncher;

// Files for the attachment and media views, in a folder of their own, and a
// record of what the views asked the desktop to open or show: while it
// lives, no view launches a program.
class AttachmentFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList opened READ opened NOTIFY launched)
    Q_PROPERTY(QStringList shown READ shown NOTIFY launched)

public:
    explicit AttachmentFixture(QObject *parent = nullptr);
    ~AttachmentFixture() override;

    // No view test opens anything on the desktop, with a fixture or without.
    static void keepDesktopAway();

    QStringList opened() const { return m_opened; }
    QStringList shown() const { return m_shown; }

    Q_INVOKABLE void clear();
    Q_INVOKABLE QUrl writeFile(const QString &name, const QString &content, bool runnable = false) const;
    Q_INVOKABLE QUrl writeImage(const QString &name, int width, int height) const;
    // A tiny video whose frames are red, then green.
    Q_INVOKABLE QUrl writeVideo(const QString &name) const;
    Q_INVOKABLE QUrl makeFolder(const QString &name) const;
    Q_INVOKABLE QUrl missing(const QString &name) const;
    Q_INVOKABLE QString clipboardText() const;
    // A logs page with nothing behind it, for the log export dialog.
    Q_INVOKABLE QObject *logsPage();
    // The path of a local file URL, as the views hand it to the opener.
    Q_INVOKABLE QString pathOf(const QUrl &url) const { return url.toLocalFile(); }

    void record(bool shows, const QString &path);

Q_SIGNALS:
    void launched();

private:
    QTemporaryDir m_dir;
    QStringList m_opened;
    QStringList m_shown;
};
