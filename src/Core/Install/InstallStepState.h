#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// What an installer step shows its wizard page while it runs: a status line,
// the log so far, its progress and whether it is running. Each setter tells
// the page only when the value changed.
class InstallStepState : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString installationStatus READ installationStatus NOTIFY installationStatusChanged)
    Q_PROPERTY(QString installationLog READ installationLog NOTIFY installationLogChanged)
    Q_PROPERTY(bool isInstalling READ isInstalling NOTIFY isInstallingChanged)

public:
    QString installationStatus() const { return m_installationStatus; }
    QString installationLog() const { return m_installationLog; }
    bool isInstalling() const { return m_isInstalling; }
    double progress() const { return m_progress; }

Q_SIGNALS:
    void installationStatusChanged();
    void installationLogChanged();
    void isInstallingChanged();
    void progressChanged();
    void errorChanged();

protected:
    explicit InstallStepState(QObject *parent = nullptr);

    void appendLog(const QString &message);
    void clearLog();
    void setStatus(const QString &status);
    void setProgress(double progress);
    void setInstalling(bool installing);
    // Back to the state before the step ran: no progress, status, log or failure.
    void resetPublishedState();

    template<typename Error>
    void assignError(std::optional<Error> &current, const std::optional<Error> &error)
    {
        if (current == error)
            return;
        current = error;
        emit errorChanged();
    }

private:
    double m_progress = 0;
    QString m_installationStatus;
    QString m_installationLog;
    bool m_isInstalling = false;
};
