/*
 * Installs a launcher that records instead of launching, and writes sample files into a temporary
 * folder for the views to use. An open or reveal goes from FileOpener to the RecordingLauncher and
 * on to record(), which stores the path and emits launched(), the notify signal of both lists. The
 * writers return an empty URL when the file could not be written.
 */
#include "AttachmentFixture.h"

#include "TinyVideo.h"

#include "Features/Status/ViewModels/LogsPageViewModel.h"
#include "Platform/FileOpener.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>

namespace {

class RecordingLauncher : public FileLauncher
{
public:
    explicit RecordingLauncher(AttachmentFixture *fixture)
        : m_fixture(fixture)
    {
    }

    bool openUrl(const QUrl &url) override
    {
        // A URL that is not a local file, such as a web address, is recorded as an empty path.
        if (m_fixture)
            m_fixture->record(false, url.toLocalFile());
        return true;
    }

    // No file manager answers, so a reveal also opens the folder.
    bool showItems(const QList<QUrl> &files) override
    {
        for (const QUrl &file : files) {
            if (m_fixture)
                m_fixture->record(true, file.toLocalFile());
        }
        return true;
    }

private:
    // Becomes null when the fixture is destroyed, so a launcher that is still referenced elsewhere
    // drops the call.
    QPointer<AttachmentFixture> m_fixture;
};

// Launches nothing: what view tests get outside a fixture.
class InertLauncher : public FileLauncher
{
public:
    bool openUrl(const QUrl &) override { return true; }
    bool showItems(const QList<QUrl> &) override { return true; }
};

} // namespace

void AttachmentFixture::keepDesktopAway()
{
    FileOpener::setSharedLauncher(std::make_shared<InertLauncher>());
}

AttachmentFixture::AttachmentFixture(QObject *parent)
    : QObject(parent)
{
    // The launcher is shared by the whole process, so the fixture created last receives the calls.
    FileOpener::setSharedLauncher(std::make_shared<RecordingLauncher>(this));
}

AttachmentFixture::~AttachmentFixture()
{
    // Puts an inert launcher in place, so later calls still do not reach the desktop.
    keepDesktopAway();
}

void AttachmentFixture::clear()
{
    m_opened.clear();
    m_shown.clear();
    Q_EMIT launched();
}

void AttachmentFixture::record(bool shows, const QString &path)
{
    (shows ? m_shown : m_opened).append(path);
    Q_EMIT launched();
}

QUrl AttachmentFixture::writeFile(const QString &name, const QString &content, bool runnable) const
{
    QFile file(QDir(m_dir.path()).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(content.toUtf8()) < 0)
        return {};
    // Closing flushes the content before the URL is handed out.
    file.close();
    if (runnable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return QUrl::fromLocalFile(file.fileName());
}

// The name needs a suffix such as .png, because save() picks the image format from it.
QUrl AttachmentFixture::writeImage(const QString &name, int width, int height) const
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(52, 120, 246));
    const QString path = QDir(m_dir.path()).filePath(name);
    return image.save(path) ? QUrl::fromLocalFile(path) : QUrl();
}

QUrl AttachmentFixture::writeVideo(const QString &name) const
{
    const QString path = QDir(m_dir.path()).filePath(name);
    return TinyVideo::write(path, 64, 48, {QColor(200, 40, 30), QColor(20, 200, 40)}) ? QUrl::fromLocalFile(path) : QUrl();
}

QUrl AttachmentFixture::makeFolder(const QString &name) const
{
    QDir(m_dir.path()).mkpath(name);
    return QUrl::fromLocalFile(QDir(m_dir.path()).filePath(name));
}

// Nothing is created here, so the name must be one that no other method has written.
QUrl AttachmentFixture::missing(const QString &name) const
{
    return QUrl::fromLocalFile(QDir(m_dir.path()).filePath(name));
}

QObject *AttachmentFixture::logsPage()
{
    // The parent keeps ownership in C++; the QML engine would otherwise take over an object
    // returned from an invokable method.
    return new LogsPageViewModel({}, this);
}

QString AttachmentFixture::clipboardText() const
{
    return QGuiApplication::clipboard()->text();
}
