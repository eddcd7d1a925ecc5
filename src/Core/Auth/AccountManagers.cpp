/*
 * Holds weak pointers to the two account managers and signals when one is replaced; setting the
 * same manager again stays silent.
 */
#include "Core/Auth/AccountManagers.h"

#include "Core/Auth/AuthManager.h"
#include "Core/Auth/MembershipManager.h"

MembershipManager *AccountManagers::membership() const
{
    return m_membership;
}

AuthManager *AccountManagers::auth() const
{
    return m_auth;
}

void AccountManagers::setMembership(MembershipManager *manager)
{
    if (m_membership == manager)
        return;
    m_membership = manager;
    // Emitted after the assignment, so listeners already read the new manager.
    Q_EMIT membershipChanged();
}

void AccountManagers::setAuth(AuthManager *manager)
{
    if (m_auth == manager)
        return;
    m_auth = manager;
    Q_EMIT authChanged();
}
