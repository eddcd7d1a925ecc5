#pragma once

#include "Features/Skills/Services/RecommendedSkillBootstrapOperations.h"

#include <QObject>
#include <QSet>
#include <QString>

// Installs the shipped catalog's recommended skills once per home folder,
// after the user agreed to recommended installs and while the gateway runs,
// one after the other; marks each installed one trusted and records it.
// The marker file says what each run did; a run that leaves a recommended
// skill missing is repeated at the next trigger.
class RecommendedSkillBootstrapper : public QObject
{
    Q_OBJECT

public:
    static inline const QString installSentinel = QStringLiteral("__ORVANE_RECOMMENDED_SKILL_INSTALL_OK__");
    static constexpr double listTimeoutSeconds = 30;
    static constexpr double installTimeoutSeconds = 180;

    explicit RecommendedSkillBootstrapper(RecommendedSkillBootstrapOperations operations, QObject *parent = nullptr);

    bool hasStarted() const { return m_hasStarted; }
    QCoro::Task<> bootstrapRecommendedSkillsIfNeeded();
    void startBootstrap();

private:
    QCoro::Task<> runBootstrap(QString catalog);
    QCoro::Task<QSet<QString>> loadInstalledSkillNames();
    QCoro::Task<ShellResult> run(QString command, double timeoutSeconds);

    RecommendedSkillBootstrapOperations m_operations;
    bool m_hasStarted = false;
};
