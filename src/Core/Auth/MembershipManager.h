#pragma once

#include "Core/Auth/ApiKeyInfo.h"
#include "Core/Auth/KeyBillingInfo.h"
#include "Core/Auth/MembershipInfo.h"
#include "Core/Auth/SyncState.h"
#include "Shared/Models/PresetModel.h"
#include "Shared/Models/ProviderPresetManager.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>

class AuthManager;
class QJsonObject;
class QJsonValue;

// Client of the hosted account API once the user is signed in: the plan,
// the API keys and the per-key billing records.
class MembershipManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("MembershipManager is created by the application")
    Q_PROPERTY(bool hasMembership READ hasMembership NOTIFY membershipChanged)
    Q_PROPERTY(MembershipInfo membership READ membershipOrDefault NOTIFY membershipChanged)
    Q_PROPERTY(QVariantList apiKeys READ apiKeyList NOTIFY apiKeysChanged)
    Q_PROPERTY(SyncState syncState READ syncState NOTIFY syncStateChanged)
    Q_PROPERTY(QVariantList keysBilling READ keysBillingList NOTIFY keysBillingChanged)
    Q_PROPERTY(bool isBillingLoading READ isBillingLoading NOTIFY isBillingLoadingChanged)
    Q_PROPERTY(bool hasLoadedKeysBilling READ hasLoadedKeysBilling NOTIFY hasLoadedKeysBillingChanged)
    Q_PROPERTY(bool hasValidKey READ hasValidKey NOTIFY apiKeysChanged)

public:
    struct Timing
    {
        int profileTimeoutMs = 15'000;
        int billingTimeoutMs = 30'000;
    };

    // The outcome of one profile request.
    enum class SyncResultKind { Success, Unauthorized, Failure };
    struct SyncResult
    {
        SyncResultKind kind = SyncResultKind::Success;
        QString message;
    };

    // A parsed profile answer: what it carried, each part only when sent.
    struct Profile
    {
        std::optional<MembershipInfo> membership;
        std::optional<QList<ApiKeyInfo>> apiKeys;
    };

    // Without `presets`, the manager keeps its own.
    explicit MembershipManager(std::shared_ptr<const ProviderPresetManager> presets = nullptr,
                               QObject *parent = nullptr);
    ~MembershipManager() override;

    const std::optional<MembershipInfo> &membership() const { return m_membership; }
    const QList<ApiKeyInfo> &apiKeys() const { return m_apiKeys; }
    SyncState syncState() const { return m_syncState; }
    const QList<KeyBillingInfo> &keysBilling() const { return m_keysBilling; }
    bool isBillingLoading() const { return m_isBillingLoading; }
    bool hasLoadedKeysBilling() const { return m_hasLoadedKeysBilling; }
    // True when the account has a key the hosted provider can use (status 1).
    bool hasValidKey() const;
    // Requests to the account API still waiting for their answer; once it is
    // back, what the answer changes has been done up to the next wait.
    int pendingReplies() const { return m_pendingReplies; }

    void setup(AuthManager *authManager);
    QCoro::Task<> syncProfile();
    QCoro::Task<> fetchKeysBilling();
    Q_INVOKABLE void startSyncProfile();
    Q_INVOKABLE void startFetchKeysBilling();

    Q_INVOKABLE QStringList allowedQuorvexModelIDs() const;
    static QStringList allowedModelIDs(MembershipLevel level);
    static QStringList allowedModelIDsForAnyPlan();

    static std::optional<Profile> parseProfile(const QByteArray &body);
    static MembershipInfo parseMembership(const QJsonObject &object);
    static std::optional<ApiKeyInfo> parseApiKey(const QJsonObject &object);
    static QList<KeyBillingInfo> parseBillingArray(const QByteArray &body);
    static std::optional<QDateTime> parseDate(const QJsonValue &value);

    // The given models that the plan allows, in their order.
    QList<PresetModel> filterAllowedQuorvexModels(const QList<PresetModel> &models) const;
    // Writes the account's active key (the last with status 1) and the allowed
    // hosted models into the core's configuration.
    void autoApplyFirstKey();
    void applyKeyToConfig(const ApiKeyInfo &key, bool activate);

    // The provider presets, kept in step with the shipped ones when this manager was made.
    const ProviderPresetManager &presetManager() const { return *m_presetManager; }
    void setTiming(const Timing &timing) { m_timing = timing; }

Q_SIGNALS:
    void membershipChanged();
    void apiKeysChanged();
    void syncStateChanged();
    void keysBillingChanged();
    void isBillingLoadingChanged();
    void hasLoadedKeysBillingChanged();
    // After every successful profile read, once the hosted provider was written.
    void profileSynced();

private:
    QCoro::Task<SyncResult> fetchProfile(QString token);
    void clearOnLogout();
    quint64 signInGeneration() const;

    void setMembership(const std::optional<MembershipInfo> &membership);
    void setApiKeys(const QList<ApiKeyInfo> &apiKeys);
    void setSyncState(const SyncState &state);
    void setKeysBilling(const QList<KeyBillingInfo> &records);
    void setBillingLoading(bool loading);
    void setHasLoadedKeysBilling(bool loaded);

    MembershipInfo membershipOrDefault() const { return m_membership.value_or(MembershipInfo{}); }
    bool hasMembership() const { return m_membership.has_value(); }
    QVariantList apiKeyList() const;
    QVariantList keysBillingList() const;

    std::optional<MembershipInfo> m_membership;
    QList<ApiKeyInfo> m_apiKeys;
    SyncState m_syncState;
    QList<KeyBillingInfo> m_keysBilling;
    bool m_isBillingLoading = false;
    bool m_hasLoadedKeysBilling = false;
    QPointer<AuthManager> m_authManager;
    Timing m_timing;
    int m_pendingReplies = 0;
    std::shared_ptr<const ProviderPresetManager> m_presetManager;
};
