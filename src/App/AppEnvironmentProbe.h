/*
 * Keeps the last detected paths and version for QML behind one shared change signal, with a count
 * of the checks still running. An empty path stands for not found, so the two availability
 * properties need no flags of their own.
 */
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class CommandExecutor;

// Finds Node.js and the core on this machine for the start-up routing and the
// initial screen: whether they are installed, and their versions and paths.
class AppEnvironmentProbe : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the app's service container")
    Q_PROPERTY(bool isChecking READ isChecking NOTIFY changed)
    Q_PROPERTY(bool hasNode READ hasNode NOTIFY changed)
    Q_PROPERTY(bool hasOrvane READ hasOrvane NOTIFY changed)
    Q_PROPERTY(QString orvaneVersion READ orvaneVersion NOTIFY changed)
    Q_PROPERTY(QString orvanePath READ orvanePath NOTIFY changed)

public:
    explicit AppEnvironmentProbe(CommandExecutor *commandExecutor, QObject *parent = nullptr);

    // Two overlapping checks count 2, 1, 0, so this stays true until the later one ends.
    bool isChecking() const { return m_checks > 0; }
    bool hasNode() const { return !m_nodePath.isEmpty(); }
    // Also false before the first detectOrvane has ended, so it means "not installed" only once
    // that check is over.
    bool hasOrvane() const { return !m_orvanePath.isEmpty(); }
    QString orvaneVersion() const { return m_orvaneVersion; }
    QString orvanePath() const { return m_orvanePath; }

    QCoro::Task<void> detectNode();
    QCoro::Task<void> detectOrvane();

Q_SIGNALS:
    void changed();

private:
    void beginCheck();
    void endCheck();

    QPointer<CommandExecutor> m_commandExecutor;
    int m_checks = 0;
    QString m_nodePath;
    QString m_orvanePath;
    QString m_orvaneVersion;
};
