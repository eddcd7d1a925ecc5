/*
 * Declares the object behind one entry's detail page. The entry is fixed at construction, and its
 * texts are worked out from it on each read, while the installation state changes and is announced
 * by signals. A run starts with installAgent and ends in either installed or installErrorChanged.
 * dismissDisabledChange brackets the run so that the owner can keep the page open meanwhile.
 */
#pragma once

#include "Features/Agents/Marketplace/MarketplaceAgent.h"
#include "Features/Agents/Marketplace/MarketplaceAgentInstaller.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class OrvaneService;

// One catalogue entry's detail page: its texts in the interface language and
// the recruit action with its progress.
class MarketplaceDetailViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by MarketplaceViewModel for the open entry")
    Q_PROPERTY(QString agentId READ agentId CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString division READ division CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QString vibe READ vibe CONSTANT)
    Q_PROPERTY(QString content READ content CONSTANT)
    Q_PROPERTY(bool hasColor READ hasColor CONSTANT)
    Q_PROPERTY(QColor color READ color CONSTANT)
    Q_PROPERTY(bool isInstalling READ isInstalling NOTIFY progressChanged)
    Q_PROPERTY(bool isInstalled READ isInstalled NOTIFY progressChanged)
    Q_PROPERTY(QString installError READ installError NOTIFY installErrorChanged)
    Q_PROPERTY(bool showContent READ showContent WRITE setShowContent NOTIFY showContentChanged)

public:
    MarketplaceDetailViewModel(MarketplaceAgent agent, OrvaneService *orvaneService,
                               MarketplaceAgentInstaller::DesignLibrary designLibrary, QObject *parent = nullptr);

    const MarketplaceAgent &agent() const { return m_agent; }
    QString agentId() const { return m_agent.id; }
    // The texts are read in the language of the moment: a language change
    // rebuilds the page, which reads them again.
    QString name() const { return shown().name; }
    QString division() const { return shown().division; }
    QString description() const { return shown().description; }
    QString vibe() const { return shown().vibe; }
    QString content() const { return shown().content; }
    // Tells a missing colour from an unrecognised one, since color() gives grey for both.
    bool hasColor() const { return !m_agent.color.isEmpty(); }
    QColor color() const;

    bool isInstalling() const { return m_isInstalling; }
    bool isInstalled() const { return m_isInstalled; }
    // Empty when there is no error, so QML needs no separate flag.
    QString installError() const { return m_installError.value_or(QString()); }
    bool showContent() const { return m_showContent; }
    void setShowContent(bool show);

    // isInstalled stays false until this is called or an installation succeeds, so the page has to
    // ask for the check. A running installation keeps its flag.
    Q_INVOKABLE void checkInstalled();
    Q_INVOKABLE void installAgent();
    Q_INVOKABLE void clearInstallError();

Q_SIGNALS:
    void progressChanged();
    void installErrorChanged();
    void showContentChanged();
    // Emitted after success only, with the id the installer returned.
    void installed(const QString &installedId);
    // True when a run starts and false when it ends, whatever its outcome.
    void dismissDisabledChange(bool disabled);

private:
    MarketplaceAgentDisplay shown() const;
    // Started by installAgent alone, which holds the guards against a second run.
    QCoro::Task<void> runInstallation();
    void setProgress(bool installing, bool installed);

    MarketplaceAgent m_agent;
    // Becomes null when the service is deleted; installAgent then does nothing.
    QPointer<OrvaneService> m_orvaneService;
    MarketplaceAgentInstaller::DesignLibrary m_designLibrary;
    bool m_isInstalling = false;
    bool m_isInstalled = false;
    std::optional<QString> m_installError;
    bool m_showContent = true;
    // Keeps the task of the latest run; empty until the first one.
    std::optional<QCoro::Task<void>> m_running;
};
