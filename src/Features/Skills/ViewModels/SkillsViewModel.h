#pragma once

#include "Features/Skills/Models/SkillCatalogItem.h"
#include "Features/Skills/Models/SkillInfo.h"
#include "Features/Skills/Models/SkillsSummary.h"
#include "Features/Skills/Services/SkillInstallStateStore.h"
#include "Features/Skills/State/InstalledListingOrder.h"
#include "Features/CatalogKit/Services/CatalogCommands.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The Skills area's state: the installed skills as the core lists them, the
// catalog read from its working copy, and the install, upgrade, manual
// install and removal of skills; each a command line of the core judged by
// the sentinel it echoes only on success, reported through the host.
class SkillsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the app's service container")
    Q_PROPERTY(bool isLoadingSkills READ isLoadingSkills NOTIFY isLoadingSkillsChanged)
    Q_PROPERTY(bool isLoadingSkillCatalog READ isLoadingSkillCatalog NOTIFY isLoadingSkillCatalogChanged)
    // Empty when the last catalog load did not fail.
    Q_PROPERTY(QString skillCatalogError READ skillCatalogErrorText NOTIFY skillCatalogErrorChanged)
    // Empty while none runs.
    Q_PROPERTY(QString installingCatalogSkillName READ installingCatalogSkillNameText NOTIFY busyChanged)
    Q_PROPERTY(QString upgradingCatalogSkillName READ upgradingCatalogSkillNameText NOTIFY busyChanged)
    Q_PROPERTY(QString removingSkillName READ removingSkillNameText NOTIFY busyChanged)
    Q_PROPERTY(bool isInstallingManualSkill READ isInstallingManualSkill NOTIFY busyChanged)

public:
    static inline const QString syncSentinel = QStringLiteral("__ORVANE_SKILL_SYNC_OK__");
    static inline const QString installSentinel = QStringLiteral("__ORVANE_SKILL_INSTALL_OK__");
    static inline const QString upgradeSentinel = QStringLiteral("__ORVANE_SKILL_UPGRADE_OK__");
    static inline const QString manualInstallSentinel = QStringLiteral("__ORVANE_MANUAL_SKILL_INSTALL_OK__");
    static inline const QString removeSentinel = QStringLiteral("__ORVANE_SKILL_REMOVE_OK__");
    static inline const QString colourFilter = QStringLiteral(" | sed 's/\\x1b\\[[0-9;]*m//g'");
    static inline const QString bundledSource = QStringLiteral("orvane-bundled");
    static inline const QString workspaceSource = QStringLiteral("orvane-workspace");
    static inline const QString trustedSource = QStringLiteral("quorvex-trusted");

    explicit SkillsViewModel(CoreCommandOperations operations, QObject *parent = nullptr);

    const QList<SkillInfo> &skills() const { return m_skills; }
    SkillsSummary skillsSummary() const { return m_skillsSummary; }
    bool isLoadingSkills() const { return m_isLoadingSkills; }
    const QList<SkillCatalogItem> &skillCatalog() const { return m_skillCatalog; }
    bool isLoadingSkillCatalog() const { return m_isLoadingSkillCatalog; }
    const std::optional<QString> &skillCatalogError() const { return m_skillCatalogError; }
    QString skillCatalogErrorText() const { return m_skillCatalogError.value_or(QString()); }
    const std::optional<QString> &skillCatalogRevision() const { return m_skillCatalogRevision; }
    const QHash<QString, SkillInstallStateStore::Entry> &skillInstallStates() const { return m_skillInstallStates; }
    const std::optional<QString> &installingCatalogSkillName() const { return m_installingCatalogSkillName; }
    QString installingCatalogSkillNameText() const { return m_installingCatalogSkillName.value_or(QString()); }
    const std::optional<QString> &upgradingCatalogSkillName() const { return m_upgradingCatalogSkillName; }
    QString upgradingCatalogSkillNameText() const { return m_upgradingCatalogSkillName.value_or(QString()); }
    const std::optional<QString> &removingSkillName() const { return m_removingSkillName; }
    QString removingSkillNameText() const { return m_removingSkillName.value_or(QString()); }
    bool isInstallingManualSkill() const { return m_isInstallingManualSkill; }
    bool hasLoadedSkillCatalog() const { return m_hasLoadedSkillCatalog; }
    // The next load reads the catalog's working copy again; the lists stay until it does.
    void expireSkillCatalog() { m_readsCatalogAgain = true; }

    // Shows the newest listing no install, upgrade or removal overlapped; one
    // that overlapped lists again once they have ended.
    QCoro::Task<> loadSkills();
    // Seeds (unless forced), syncs when forced or when the working copy is no
    // clone, reads the catalog, then lists the installed skills.
    QCoro::Task<> loadSkillMarket(bool forceSync);
    QCoro::Task<> installCatalogSkill(SkillCatalogItem item);
    QCoro::Task<> upgradeCatalogSkill(SkillCatalogItem item);
    QCoro::Task<bool> installManualSkill(QString repository);
    QCoro::Task<> removeSkill(SkillInfo skill);
    static bool canRemoveSkill(const SkillInfo &skill);

    Q_INVOKABLE void startLoadSkillMarket(bool forceSync);

Q_SIGNALS:
    void skillsChanged();
    void skillCatalogChanged();
    void skillInstallStatesChanged();
    void isLoadingSkillsChanged();
    void isLoadingSkillCatalogChanged();
    void skillCatalogErrorChanged();
    void busyChanged();
    // The trusted-skills list could not be written; the change is kept and written with the next one.
    void trustSaveFailed(const QString &error);
    void trustSaved();

private:
    enum class CatalogInstall { Install, Upgrade };

    QCoro::Task<> runCatalogInstall(SkillCatalogItem item, CatalogInstall kind);
    QCoro::Task<> recordCatalogInstall(SkillCatalogItem item);
    QCoro::Task<> parseCatalog(std::optional<QString> syncOutput);
    void publishSkills(const ShellResult &listed);
    void publishInstallStates();
    void changeTrust(const QString &name, bool trusted);
    void setLoadingSkillCatalog(bool loading);
    void setSkillCatalogError(const std::optional<QString> &error);
    QString installedSkillDisplayName(const SkillInfo &skill) const;

    CatalogCommands m_commands;
    QList<SkillInfo> m_skills;
    SkillsSummary m_skillsSummary;
    bool m_isLoadingSkills = false;
    InstalledListingOrder m_listings;
    QList<SkillCatalogItem> m_skillCatalog;
    bool m_isLoadingSkillCatalog = false;
    std::optional<QString> m_skillCatalogError;
    std::optional<QString> m_skillCatalogRevision;
    QHash<QString, SkillInstallStateStore::Entry> m_skillInstallStates;
    std::optional<QString> m_installingCatalogSkillName;
    std::optional<QString> m_upgradingCatalogSkillName;
    std::optional<QString> m_removingSkillName;
    bool m_isInstallingManualSkill = false;
    bool m_hasLoadedSkillCatalog = false;
    bool m_readsCatalogAgain = false;
    // Trust changes the last write could not put on disk.
    QHash<QString, bool> m_unsavedTrust;
};
