/*
 * Holds what is known of the machine and offers it to QML as read-only properties. Each probe
 * fills one optional record, and the matching has, version and path getters all derive from it, so
 * one signal per record covers them together. An empty record means either not probed yet or not
 * found. The system texts are fixed at construction.
 */
#pragma once

#include "Core/Install/NodeInfo.h"
#include "Core/Install/OrvaneInfo.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include <QCoro/QCoroTask>

class CommandExecutor;

// The app's probe of the machine: is there a Node.js runtime and an
// installed core, and does the machine meet the product's requirements.
class SystemEnvironment : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the app's service container")
    Q_PROPERTY(bool hasNode READ hasNode NOTIFY nodeInfoChanged)
    Q_PROPERTY(QString nodeVersion READ nodeVersion NOTIFY nodeInfoChanged)
    Q_PROPERTY(QString nodePath READ nodePath NOTIFY nodeInfoChanged)
    Q_PROPERTY(bool hasOrvane READ hasOrvane NOTIFY orvaneInfoChanged)
    Q_PROPERTY(QString orvaneVersion READ orvaneVersion NOTIFY orvaneInfoChanged)
    Q_PROPERTY(QString orvanePath READ orvanePath NOTIFY orvaneInfoChanged)
    Q_PROPERTY(bool isChecking READ isChecking NOTIFY isCheckingChanged)
    Q_PROPERTY(QString osVersion READ osVersion CONSTANT)
    Q_PROPERTY(QString architecture READ architecture CONSTANT)
    Q_PROPERTY(QString availableDiskSpace READ availableDiskSpace CONSTANT)

public:
    // passed is true exactly when issues is empty; the defaults describe a machine that meets
    // everything.
    struct Requirements
    {
        bool passed = true;
        QStringList issues;
        bool diskSpaceMet = true;
    };

    explicit SystemEnvironment(CommandExecutor *commandExecutor, QObject *parent = nullptr);

    std::optional<NodeInfo> nodeInfo() const { return m_nodeInfo; }
    std::optional<OrvaneInfo> orvaneInfo() const { return m_orvaneInfo; }
    std::optional<QString> checkError() const { return m_checkError; }
    bool hasNode() const { return m_nodeInfo.has_value(); }
    // An absent record reads as an empty string here and in the getters like it, so QML can bind
    // without testing hasNode first.
    QString nodeVersion() const { return m_nodeInfo ? m_nodeInfo->version : QString(); }
    QString nodePath() const { return m_nodeInfo ? m_nodeInfo->path : QString(); }
    bool hasOrvane() const { return m_orvaneInfo.has_value(); }
    QString orvaneVersion() const { return m_orvaneInfo ? m_orvaneInfo->version : QString(); }
    QString orvanePath() const { return m_orvaneInfo ? m_orvaneInfo->path : QString(); }
    bool isChecking() const { return m_isChecking; }
    QString osVersion() const { return m_osVersion; }
    QString architecture() const { return m_architecture; }
    QString availableDiskSpace() const { return m_availableDiskSpace; }

    // Each probe replaces its record when it ends, also with none. If this object is destroyed
    // while a probe waits, the task ends without storing anything.
    QCoro::Task<void> detectNode();
    QCoro::Task<void> detectOrvane();
    Requirements checkRequirements() const;

    // Expects the form formatDiskSpace() returns, which is "Unknown" for a missing or negative
    // size.
    static Requirements requirementsFor(const QString &availableDiskSpace);
    static QString formatDiskSpace(std::optional<qint64> bytes);
    static QString architectureText(const QString &cpuArchitecture);

Q_SIGNALS:
    void nodeInfoChanged();
    void orvaneInfoChanged();
    void isCheckingChanged();
    void checkErrorChanged();

private:
    void detectSystemInfo();
    // Raises the checking flag; the probe that calls this has to lower it with setChecking(false)
    // after storing its result.
    void beginCheck();
    void setChecking(bool checking);
    // The records change only through these two setters, which keeps value and signal together.
    void setNodeInfo(const std::optional<NodeInfo> &info);
    void setOrvaneInfo(const std::optional<OrvaneInfo> &info);

    std::optional<NodeInfo> m_nodeInfo;
    std::optional<OrvaneInfo> m_orvaneInfo;
    bool m_isChecking = false;
    std::optional<QString> m_checkError;
    QString m_osVersion;
    QString m_architecture;
    QString m_availableDiskSpace;
    // Not owned. It turns null when the executor is destroyed, and probes then report nothing
    // found.
    QPointer<CommandExecutor> m_commandExecutor;
};
