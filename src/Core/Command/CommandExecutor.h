#pragma once

#include "CommandError.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <expected>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

class PermissionManager;

// Runs one executable directly (no shell, no time-out) and finds where a
// command-line tool is installed.
class CommandExecutor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the app's service container")
    Q_PROPERTY(QString output READ output NOTIFY outputChanged)
    Q_PROPERTY(bool isExecuting READ isExecuting NOTIFY isExecutingChanged)

public:
    using OutputHandler = std::function<void(const QString &chunk)>;
    using Result = std::expected<QString, CommandError>;

    explicit CommandExecutor(PermissionManager *permissionManager = nullptr, QObject *parent = nullptr);

    QString output() const { return m_output; }
    bool isExecuting() const { return m_activeRuns > 0; }
    PermissionManager *permissionManager() const { return m_permissionManager; }

    QCoro::Task<Result> execute(const QString &executablePath, const QStringList &arguments,
                                OutputHandler outputHandler = {});
    QCoro::Task<Result> executeNormal(const QString &executablePath, const QStringList &arguments,
                                      OutputHandler outputHandler = {});

    QCoro::Task<std::optional<QString>> getCommandPath(QString command);
    QCoro::Task<std::optional<QString>> getCommandVersion(QString command, QString versionArgument);
    // The same for a command already located, so a caller that knows its path looks it up once.
    QCoro::Task<std::optional<QString>> getVersionAt(QString path, QString versionArgument);

    static std::optional<QString> findLatestNvmBin(const QString &homeDir, const QString &command);
    // Where a command is looked for when neither a known path nor the shell finds it, in order.
    static QStringList fallbackCommandPaths(const QString &homeDir, const QString &command);
    static bool compareNodeVersions(const QString &first, const QString &second);

    // Runs made outside this executor (with their own time-outs) still show as busy.
    void noteExternalRun(bool started);

    // A lookup or version probe that hangs must never stall start-up.
    void setProbeTimeout(std::chrono::milliseconds timeout) { m_probeTimeout = timeout; }

Q_SIGNALS:
    void outputChanged();
    void isExecutingChanged();

private:
    void appendOutput(const QString &text, const OutputHandler &handler);
    QCoro::Task<std::optional<QString>> lastLineOfShellRun(const QString &shell, const QString &script);

    QString m_output;
    int m_activeRuns = 0;
    PermissionManager *m_permissionManager;
    std::chrono::milliseconds m_probeTimeout{15'000};
};
