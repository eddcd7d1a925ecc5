#pragma once

#include "Features/Plugins/Services/RecommendedPluginBootstrapOperations.h"

#include <QObject>
#include <QSet>
#include <QString>

// Installs the catalog's recommended plugins once per home folder, after the
// user agreed to recommended installs and while the gateway runs. Each run
// records what it did in the marker file; a run that leaves an installable
// recommended plugin missing is repeated at the next trigger.
class RecommendedPluginBootstrapper : public QObject
{
    Q_OBJECT

public:
    static inline const QString installSentinel = QStringLiteral("__ORVANE_RECOMMENDED_PLUGIN_INSTALL_OK__");

    explicit RecommendedPluginBootstrapper(RecommendedPluginBootstrapOperations operations, QObject *parent = nullptr);

    bool hasStarted() const { return m_hasStarted; }
    QCoro::Task<> bootstrapRecommendedPluginsIfNeeded();
    void startBootstrap();

private:
    QCoro::Task<QSet<QString>> loadInstalledPluginIDs();
    QCoro::Task<ShellResult> run(QString command, double timeoutSeconds);

    RecommendedPluginBootstrapOperations m_operations;
    bool m_hasStarted = false;
};
