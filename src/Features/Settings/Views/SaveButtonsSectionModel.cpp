/*
 * Works out whether the chosen model source lacks what a save needs. The setters and the manager's
 * apiKeysChanged all lead to inputsChanged, the notifier of every property here, so QML reads
 * isApiKeyMissing again after any of them. The answer is computed on each read and not stored.
 */
#include "Features/Settings/Views/SaveButtonsSectionModel.h"

#include "Core/Auth/MembershipManager.h"

#include <algorithm>

SaveButtonsSectionModel::SaveButtonsSectionModel(QObject *parent) : QObject(parent) {}

bool SaveButtonsSectionModel::isApiKeyMissing(const QString &activeServiceSource, const QString &quorvexApiKey,
                                              const QList<ApiKeyInfo> &accountKeys, const QString &modelBaseUrl)
{
    if (activeServiceSource != hostedSource)
        return modelBaseUrl.trimmed().isEmpty();
    // One account key with status 1 is enough; the typed key isn't compared with the account's
    // keys, it only has to be non-blank.
    const bool hasActiveKey = std::any_of(accountKeys.cbegin(), accountKeys.cend(),
                                          [](const ApiKeyInfo &key) { return key.status == 1; });
    return !hasActiveKey || quorvexApiKey.trimmed().isEmpty();
}

MembershipManager *SaveButtonsSectionModel::membershipManager() const
{
    return m_membershipManager;
}

void SaveButtonsSectionModel::setMembershipManager(MembershipManager *manager)
{
    if (m_membershipManager == manager)
        return;
    // Dropping the old connection first keeps a replaced manager from still triggering
    // inputsChanged.
    disconnect(m_keysConnection);
    m_membershipManager = manager;
    if (manager)
        m_keysConnection = connect(manager, &MembershipManager::apiKeysChanged, this, &SaveButtonsSectionModel::inputsChanged);
    Q_EMIT inputsChanged();
}

void SaveButtonsSectionModel::setActiveServiceSource(const QString &source)
{
    if (m_activeServiceSource == source)
        return;
    m_activeServiceSource = source;
    Q_EMIT inputsChanged();
}

void SaveButtonsSectionModel::setQuorvexApiKey(const QString &key)
{
    if (m_quorvexApiKey == key)
        return;
    m_quorvexApiKey = key;
    Q_EMIT inputsChanged();
}

void SaveButtonsSectionModel::setModelBaseUrl(const QString &url)
{
    if (m_modelBaseUrl == url)
        return;
    m_modelBaseUrl = url;
    Q_EMIT inputsChanged();
}

bool SaveButtonsSectionModel::isApiKeyMissing() const
{
    // The QPointer is null once the manager is destroyed; the list is then empty, and the hosted
    // source counts as missing its key.
    const QList<ApiKeyInfo> keys = m_membershipManager ? m_membershipManager->apiKeys() : QList<ApiKeyInfo>{};
    return isApiKeyMissing(m_activeServiceSource, m_quorvexApiKey, keys, m_modelBaseUrl);
}
