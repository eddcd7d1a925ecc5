#pragma once

#include "Features/Budget/Models/BudgetConfig.h"
#include "Features/Budget/Models/BudgetSnapshot.h"
#include "Shared/Models/PresetModel.h"
#include "Shared/Models/SessionsSummary.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <expected>
#include <optional>

class DesktopNotifier;

// The budget rules in memory and the budget file "~/.orvane/budgets.json" in
// step with them; grades the enabled rules against the core's token usage and
// posts a desktop notice when a rule reaches its warning level or its limit.
class BudgetService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the dashboard")
    Q_PROPERTY(bool notifyOnWarn READ notifyOnWarn WRITE setNotifyOnWarn NOTIFY configChanged)
    Q_PROPERTY(bool notifyOnOver READ notifyOnOver WRITE setNotifyOnOver NOTIFY configChanged)

public:
    explicit BudgetService(QObject *parent = nullptr);

    const BudgetConfig &config() const { return m_config; }
    // Replaces the configuration in memory only; saveConfig() writes it.
    void setConfig(const BudgetConfig &config);
    const QList<BudgetSnapshot> &snapshots() const { return m_snapshots; }
    QString configPath() const { return m_configPath; }

    void loadConfig();
    // Writes the rules in memory; a failure keeps them there for the next save and emits saveFailed.
    void saveConfig();
    void addRule(const BudgetRule &rule);
    void updateRule(const BudgetRule &rule);
    void toggleRule(const QString &id);
    void removeRules(const QString &id);

    // The notification switches are saved at once and matter from the next evaluation.
    bool notifyOnWarn() const { return m_config.notifyOnWarn; }
    void setNotifyOnWarn(bool on);
    bool notifyOnOver() const { return m_config.notifyOnOver; }
    void setNotifyOnOver(bool on);

    QList<BudgetSnapshot> evaluate(const std::optional<SessionsSummary> &sessions, const QList<PresetModel> &modelCosts);
    static double estimateCost(qint64 inputTokens, qint64 outputTokens, const QList<PresetModel> &modelCosts);

    void setNotifier(DesktopNotifier *notifier);

Q_SIGNALS:
    void configChanged();
    void snapshotsChanged();
    void saveFailed(const QString &error);
    void saved();

private:
    void checkAndNotify(const QList<BudgetSnapshot> &previous, const QList<BudgetSnapshot> &current);
    void sendNotification(const QString &title, const QString &body);
    std::expected<void, QString> keepUnreadRulesAside();

    QString m_configPath;
    BudgetConfig m_config;
    QList<BudgetSnapshot> m_snapshots;
    QPointer<DesktopNotifier> m_notifier;
};
