#pragma once

#include "Features/Settings/Account/KeyBillingListModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class MembershipManager;
Q_MOC_INCLUDE("Core/Auth/MembershipManager.h")

// What the billing page shows of the hosted account: the plan line and the
// key cards. It keeps nothing of its own; everything follows the manager.
class BillingPageViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MembershipManager *membershipManager READ membershipManager WRITE setMembershipManager NOTIFY
                   membershipManagerChanged)
    Q_PROPERTY(KeyBillingListModel *keyCards READ keyCards CONSTANT)
    Q_PROPERTY(bool hasPlan READ hasPlan NOTIFY planChanged)
    Q_PROPERTY(PlanBadge planBadge READ planBadge NOTIFY planChanged)
    Q_PROPERTY(QString planBadgeText READ planBadgeText NOTIFY planChanged)
    Q_PROPERTY(QString expiryText READ expiryText NOTIFY planChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    enum PlanBadge { FreeBadge, ProBadge, MaxBadge };
    Q_ENUM(PlanBadge)

    explicit BillingPageViewModel(QObject *parent = nullptr);

    MembershipManager *membershipManager() const;
    void setMembershipManager(MembershipManager *manager);
    KeyBillingListModel *keyCards() { return &m_keyCards; }
    bool hasPlan() const;
    PlanBadge planBadge() const;
    QString planBadgeText() const;
    QString expiryText() const;
    bool isLoading() const;

    // Every appearance of the page and the refresh button load the records anew;
    // a load already running makes this do nothing.
    Q_INVOKABLE void load();

Q_SIGNALS:
    void membershipManagerChanged();
    void planChanged();
    void isLoadingChanged();

private:
    void rebuildCards();

    QPointer<MembershipManager> m_manager;
    KeyBillingListModel m_keyCards;
};
