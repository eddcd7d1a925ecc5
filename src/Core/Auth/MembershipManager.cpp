#include "Core/Auth/MembershipManager.h"

#include "Core/Auth/AuthManager.h"

MembershipManager::MembershipManager(QObject *parent) : QObject(parent) {}
MembershipManager::~MembershipManager() = default;

bool MembershipManager::hasValidKey() const { return false; }
void MembershipManager::setup(AuthManager *authManager) { m_authManager = authManager; }
QCoro::Task<> MembershipManager::syncProfile() { co_return; }
QCoro::Task<> MembershipManager::fetchKeysBilling() { co_return; }
void MembershipManager::startSyncProfile() {}
void MembershipManager::startFetchKeysBilling() {}
QStringList MembershipManager::allowedQuorvexModelIDs() const { return {}; }
QVariantList MembershipManager::apiKeyList() const { return {}; }
QVariantList MembershipManager::keysBillingList() const { return {}; }
