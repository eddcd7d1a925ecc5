/*
 * Answers the menu's properties from two weakly held managers and a copy of the shortcut state.
 * Nothing derived is stored: getters compute their value when read, and one shared signal tells
 * bindings to read again. The setters ignore unchanged input and otherwise store first and signal
 * afterwards.
 */
#include "Features/Settings/Shortcut/SettingsShortcutMenuViewModel.h"

#include "Core/Auth/AuthManager.h"
#include "Core/Auth/MembershipManager.h"
#include "Features/Settings/Shortcut/SettingsShortcutSummaries.h"

SettingsShortcutMenuViewModel::SettingsShortcutMenuViewModel(QObject *parent)
    : QObject(parent)
{
}

void SettingsShortcutMenuViewModel::setManagers(AuthManager *authManager, MembershipManager *membershipManager)
{
    if (m_authManager == authManager && m_membershipManager == membershipManager)
        return;
    // Both old managers are disconnected even if only one was replaced, because both are connected
    // again below. Otherwise the one that stayed would signal twice.
    if (m_authManager)
        disconnect(m_authManager, nullptr, this, nullptr);
    if (m_membershipManager)
        disconnect(m_membershipManager, nullptr, this, nullptr);
    m_authManager = authManager;
    m_membershipManager = membershipManager;
    if (authManager) {
        connect(authManager, &AuthManager::stateChanged, this, &SettingsShortcutMenuViewModel::changed);
        connect(authManager, &AuthManager::accountChanged, this, &SettingsShortcutMenuViewModel::changed);
    }
    if (membershipManager)
        connect(membershipManager, &MembershipManager::membershipChanged, this, &SettingsShortcutMenuViewModel::changed);
    // Emitted after both pointers are stored, since bindings may read the getters during the
    // signal.
    emit managersChanged();
    emit changed();
}

void SettingsShortcutMenuViewModel::setShortcutState(const SettingsShortcutState &state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit changed();
}

AuthManager *SettingsShortcutMenuViewModel::authManager() const
{
    return m_authManager;
}

QString SettingsShortcutMenuViewModel::displayName() const
{
    // Empty inputs leave the choice of a signed-out name to the same function that names an
    // account.
    if (!m_authManager)
        return SettingsShortcutSummaries::accountDisplayName({}, {}, {});
    return SettingsShortcutSummaries::accountDisplayName(m_authManager->userEmail().value_or(QString()),
                                                         m_authManager->state().nickname(),
                                                         m_authManager->userId().value_or(QString()));
}

bool SettingsShortcutMenuViewModel::isSignedIn() const
{
    // A missing manager and every state other than LoggedIn count as signed out.
    return m_authManager && m_authManager->state().kind() == AuthState::Kind::LoggedIn;
}

QString SettingsShortcutMenuViewModel::planBadge() const
{
    // Built on planLevel, so it is empty in the same cases.
    return planLevel().toUpper();
}

QString SettingsShortcutMenuViewModel::planLevel() const
{
    // Either a missing manager or a manager without a membership gives an empty level.
    if (!m_membershipManager || !m_membershipManager->membership())
        return {};
    return membershipLevelRawValue(m_membershipManager->membership()->level);
}

QString SettingsShortcutMenuViewModel::billingSummary() const
{
    return SettingsShortcutSummaries::billingSummary(m_state.billingSnapshot);
}

bool SettingsShortcutMenuViewModel::hasBillingMeter() const
{
    return SettingsShortcutSummaries::billingMeter(m_state.billingSnapshot).has_value();
}

double SettingsShortcutMenuViewModel::billingMeter() const
{
    // Zero stands both for no meter and for a meter at zero; hasBillingMeter tells them apart.
    return SettingsShortcutSummaries::billingMeter(m_state.billingSnapshot).value_or(0.0);
}

QString SettingsShortcutMenuViewModel::budgetSummary() const
{
    return SettingsShortcutSummaries::budgetSummary(m_state.budgetSnapshots);
}

bool SettingsShortcutMenuViewModel::hasBudgetMeter() const
{
    return SettingsShortcutSummaries::budgetMeter(m_state.budgetSnapshots).has_value();
}

double SettingsShortcutMenuViewModel::budgetMeter() const
{
    // As with billing, zero is ambiguous here and hasBudgetMeter decides whether there is a meter.
    return SettingsShortcutSummaries::budgetMeter(m_state.budgetSnapshots).value_or(0.0);
}

void SettingsShortcutMenuViewModel::logInOrOut()
{
    if (!m_authManager)
        return;
    // The state is read at the moment of the call, so the action follows the current sign-in state
    // and not what the row last displayed.
    if (isSignedIn())
        m_authManager->logout();
    else
        m_authManager->login();
}
