#pragma once

#include "Features/CatalogKit/Services/RecommendedInstallOperations.h"

#include <QObject>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>

class RecommendedPluginBootstrapper;
class RecommendedSkillBootstrapper;

// Installs the recommended skills and then the recommended plugins, never
// both at once: a trigger while a pass runs asks for one more pass after it.
// A pass that installs something says so when it starts and, once both are
// done, says in one message what was installed and what failed.
class RecommendedExtrasBootstrap : public QObject
{
    Q_OBJECT

public:
    struct Reports
    {
        std::function<void(const QString &message)> notifySuccess;
        std::function<void(const QString &message)> notifyError;
    };

    RecommendedExtrasBootstrap(RecommendedInstallOperations skills, RecommendedInstallOperations plugins,
                               Reports reports, QObject *parent = nullptr);

    bool isRunning() const { return m_isRunning; }
    RecommendedSkillBootstrapper *skills() const { return m_skills; }
    RecommendedPluginBootstrapper *plugins() const { return m_plugins; }

    void trigger();
    // The passes that run until no trigger came during the last one.
    QCoro::Task<> runPasses();

Q_SIGNALS:
    // After the passes, when they installed anything.
    void extrasInstalled();

private:
    void noteStarted();
    void noteOutcome(const QStringList &installed, const QStringList &failed);
    void reportOutcome();

    Reports m_reports;
    RecommendedSkillBootstrapper *m_skills;
    RecommendedPluginBootstrapper *m_plugins;
    bool m_isRunning = false;
    bool m_isWanted = false;
    bool m_hasAnnounced = false;
    QStringList m_installed;
    QStringList m_failed;
};
