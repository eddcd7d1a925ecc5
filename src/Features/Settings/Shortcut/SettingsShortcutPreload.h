#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>

class AuthManager;
class BudgetMonitor;
class MembershipManager;

// The sidebar's settings shortcut: budgets and key billing loaded when
// missing, then the billing figure kept for the signed-in account. Run when
// the window appears and whenever the shortcut asks for fresh data.
namespace SettingsShortcutPreload {
QCoro::Task<> run(QPointer<BudgetMonitor> budgets, QPointer<MembershipManager> membership,
                  QPointer<AuthManager> auth);
}
