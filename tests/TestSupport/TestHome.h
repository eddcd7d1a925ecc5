#pragma once

#include <QString>
#include <QTemporaryDir>

// Points HomeDirectory (and $HOME for child processes) at a fresh temporary
// folder for as long as it lives. Create one per test function, or in init().
// Jobs the stand-in launchctl loads from then on end with the test process.
class TestHome
{
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome &) = delete;
    TestHome &operator=(const TestHome &) = delete;

    QString path() const;
    QString filePath(const QString &relativePath) const;

    // Writes a file below the home folder, creating folders; returns its path.
    QString writeFile(const QString &relativePath, const QByteArray &content) const;
    QByteArray readFile(const QString &relativePath) const;
    // A core package where the app looks first: an `orvane` command that
    // prints 1.2.3, its package folder with `packageJson`, and the core's
    // configuration file.
    void installFakeCore(const QByteArray &packageJson) const;
    // Points the process's settings, data and cache folders (XDG_CONFIG_HOME,
    // XDG_DATA_HOME, XDG_CACHE_HOME) below `folder`, for a test whose app runs
    // in the whole process rather than per test function.
    static void placeUserFoldersIn(const QTemporaryDir &folder);

private:
    QTemporaryDir m_dir;
    QByteArray m_previousHome;
};
