#pragma once

#include <QObject>
#include <QPointer>

class AuthManager;
class MembershipManager;

// The signed-in account's managers, which the app makes after the main
// window's parts; those parts follow them through here.
class AccountManagers : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    MembershipManager *membership() const;
    void setMembership(MembershipManager *manager);
    AuthManager *auth() const;
    void setAuth(AuthManager *manager);

Q_SIGNALS:
    void membershipChanged();
    void authChanged();

private:
    QPointer<MembershipManager> m_membership; // weak: owned by the application
    QPointer<AuthManager> m_auth;             // weak: owned by the application
};
