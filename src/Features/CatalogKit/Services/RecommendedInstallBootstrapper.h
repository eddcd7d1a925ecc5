#pragma once

#include "Features/CatalogKit/Services/RecommendedInstallOperations.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Installs a catalog's recommended entries of one kind once per home folder,
// after the user agreed to recommended installs and while the gateway runs,
// one after the other. Each run records what it did in the kind's marker
// file; a run that leaves an installable recommended entry missing is
// repeated at the next trigger. The kind reads its catalog and listing and
// says how an entry installs.
class RecommendedInstallBootstrapper : public QObject
{
    Q_OBJECT

public:
    static constexpr double listTimeoutSeconds = 30;
    static constexpr double installTimeoutSeconds = 180;

    // ~/.orvane/quorvax-recommended-<kind>s-bootstrap.json, with "<Kind>" keys.
    static QString markerPath(const QString &kind);
    // Echoed after an install command that succeeded.
    static QString installSentinel(const QString &kind);

    bool hasStarted() const { return m_hasStarted; }
    QCoro::Task<> bootstrapIfNeeded();
    void startBootstrap() { bootstrapIfNeeded(); }

protected:
    // A recommended catalog entry.
    struct Candidate
    {
        QString name;
        QString displayName;
        // The listing keys that show it installed.
        QStringList keys;
        // None when the entry cannot be installed here.
        std::optional<QString> installCommand;
        // Left out of the run, and not needed to complete it.
        bool isSkipped = false;
    };

    // "Plugin", "Skill": names its marker file and keys, its sentinel and its
    // listing, "orvane <kind>s list".
    RecommendedInstallBootstrapper(QString kind, RecommendedInstallOperations operations, QObject *parent);

    // The recommended entries in catalog order; none when the catalog cannot be read.
    virtual QCoro::Task<std::optional<QList<Candidate>>> loadRecommended() = 0;
    // The keys of every entry the listing holds.
    virtual QSet<QString> installedKeys(const std::optional<QString> &listing) const = 0;
    // The entry at `position` of the recommended list was found installed, or
    // has just been installed.
    virtual QCoro::Task<> adopt(qsizetype position, bool newlyInstalled);

    QCoro::Task<ShellResult> run(QString command, double timeoutSeconds);

private:
    QCoro::Task<> runOnce();
    QCoro::Task<bool> install(const Candidate &candidate);
    bool isCompleted() const;
    void writeMarker(const QStringList &attempted, const QStringList &installed, const QStringList &failed,
                     bool completed) const;

    QString m_kind;
    RecommendedInstallOperations m_operations;
    bool m_hasStarted = false;
};
