#pragma once

#include "Features/Settings/Shortcut/SettingsShortcutState.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AuthManager;
class MembershipManager;
Q_MOC_INCLUDE("Core/Auth/AuthManager.h")
Q_MOC_INCLUDE("Core/Auth/MembershipManager.h")

// What the settings shortcut menu shows: the account header, the billing and
// budget summaries with their meters, and the log-in or log-out row. Rebuilt
// when the shortcut state, the sign-in state or the membership changes.
class SettingsShortcutMenuViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AuthManager *authManager READ authManager NOTIFY managersChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY changed)
    // "FREE", "PRO" or "MAX"; empty without membership information.
    Q_PROPERTY(QString planBadge READ planBadge NOTIFY changed)
    Q_PROPERTY(QString planLevel READ planLevel NOTIFY changed)
    Q_PROPERTY(QString billingSummary READ billingSummary NOTIFY changed)
    Q_PROPERTY(bool hasBillingMeter READ hasBillingMeter NOTIFY changed)
    Q_PROPERTY(double billingMeter READ billingMeter NOTIFY changed)
    Q_PROPERTY(QString budgetSummary READ budgetSummary NOTIFY changed)
    Q_PROPERTY(bool hasBudgetMeter READ hasBudgetMeter NOTIFY changed)
    Q_PROPERTY(double budgetMeter READ budgetMeter NOTIFY changed)

public:
    explicit SettingsShortcutMenuViewModel(QObject *parent = nullptr);

    void setManagers(AuthManager *authManager, MembershipManager *membershipManager);
    void setShortcutState(const SettingsShortcutState &state);
    const SettingsShortcutState &shortcutState() const { return m_state; }

    AuthManager *authManager() const;
    QString displayName() const;
    bool isSignedIn() const;
    QString planBadge() const;
    QString planLevel() const;
    QString billingSummary() const;
    bool hasBillingMeter() const;
    double billingMeter() const;
    QString budgetSummary() const;
    bool hasBudgetMeter() const;
    double budgetMeter() const;

    // Logs out when signed in, else starts another device-code sign-in.
    Q_INVOKABLE void logInOrOut();

Q_SIGNALS:
    void changed();
    void managersChanged();

private:
    QPointer<AuthManager> m_authManager;
    QPointer<MembershipManager> m_membershipManager;
    SettingsShortcutState m_state;
};
