/*
 * Follows the account's sign-in: it fetches the profile and the key billing, keeps them for the UI
 * and writes an active key into the provider settings. A login leads through syncProfile and
 * fetchProfile to autoApplyFirstKey, while a logout clears the fetched records. A network wait may
 * outlast this object or the sign-in, so the coroutines check a QPointer and the sign-in
 * generation before they store an answer. A 401 gets one token refresh and one retry. The setters
 * signal only real changes.
 */
#include "Core/Auth/MembershipManager.h"

#include "Core/Auth/AccountApi.h"
#include "Core/Auth/AuthManager.h"
#include "Platform/JsonFieldReaders.h"
#include "Shared/Models/AppSettingsManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>

namespace {

// The models of the Free and Pro plans; Max adds the extra one below. The filters compare ids
// without regard to case.
const QStringList baseModelIds = {
    QStringLiteral("deepseek-v4-pro"), QStringLiteral("deepseek-v4-flash"), QStringLiteral("qwen3.6-flash"),
    QStringLiteral("qwen3.6-plus"),    QStringLiteral("qwen3.7-plus"),      QStringLiteral("qwen3.7-max"),
};
const QString topLevelExtraModelId = QStringLiteral("kimi-k3");

const QString profilePath = QStringLiteral("/api/user/profile");
const QString keysBillingPath = QStringLiteral("/api/user/keys-billing");

std::optional<QString> optionalText(const QJsonValue &value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

std::optional<double> optionalNumber(const QJsonValue &value)
{
    return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

// An array whose elements are all strings; anything else is not sent.
std::optional<QStringList> optionalTextList(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList texts;
    for (const QJsonValue &element : value.toArray()) {
        // One wrong element rejects the whole list: ["a", 1] gives nothing, not ["a"].
        if (!element.isString())
            return std::nullopt;
        texts.append(element.toString());
    }
    return texts;
}

// Keeps the order and spelling of `models` and ignores case when matching. ["Qwen3.7-Max",
// "other"] against ["qwen3.7-max"] gives ["Qwen3.7-Max"].
QStringList keepAllowed(const QStringList &models, const QStringList &allowed)
{
    QStringList allowedLower;
    for (const QString &id : allowed)
        allowedLower.append(id.toLower());
    QStringList kept;
    for (const QString &model : models)
        if (allowedLower.contains(model.toLower()))
            kept.append(model);
    return kept;
}

QNetworkRequest bearerRequest(const QUrl &url, const QString &token, int timeoutMs)
{
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    // Qt aborts the request when no bytes move for this long, so it limits a stall and not the
    // total time.
    request.setTransferTimeout(timeoutMs);
    return request;
}

} // namespace

// A null argument is replaced by a default manager, so applyKeyToConfig can use the pointer
// without a test.
MembershipManager::MembershipManager(std::shared_ptr<const ProviderPresetManager> presets, QObject *parent)
    : QObject(parent)
    , m_presetManager(presets ? std::move(presets) : std::make_shared<ProviderPresetManager>())
{
}

MembershipManager::~MembershipManager() = default;

// A key counts only with status 1 and a non-empty text; status 0, the default for a missing
// status, does not.
bool MembershipManager::hasValidKey() const
{
    return std::any_of(m_apiKeys.cbegin(), m_apiKeys.cend(),
                       [](const ApiKeyInfo &key) { return key.status == 1 && !key.fullKey.isEmpty(); });
}

// Meant to be called once per manager: a second call would add a second pair of connections, and
// each handler would then run twice.
void MembershipManager::setup(AuthManager *authManager)
{
    m_authManager = authManager;
    if (!authManager)
        return;
    // Queued: a sign-in announcement reaches us on a later turn, never inside the send.
    connect(authManager, &AuthManager::loginSubject, this, [this] { startSyncProfile(); }, Qt::QueuedConnection);
    connect(authManager, &AuthManager::logoutSubject, this, &MembershipManager::clearOnLogout, Qt::QueuedConnection);
}

// The loading flag is left alone, because a billing request under way still resets it when it
// ends.
void MembershipManager::clearOnLogout()
{
    setMembership(std::nullopt);
    setApiKeys({});
    setKeysBilling({});
    setHasLoadedKeysBilling(false);
    setSyncState(SyncState::idle());
}

// Drops the returned task on purpose: a QCoro coroutine starts at once and runs on without it.
void MembershipManager::startSyncProfile()
{
    syncProfile();
}

void MembershipManager::startFetchKeysBilling()
{
    fetchKeysBilling();
}

QCoro::Task<> MembershipManager::syncProfile()
{
    if (!m_authManager) {
        setSyncState(SyncState::error(QStringLiteral("No auth manager")));
        co_return;
    }
    const std::optional<QString> token = m_authManager->accessToken();
    if (!token) {
        setSyncState(SyncState::error(QStringLiteral("No access token")));
        co_return;
    }
    setSyncState(SyncState::syncing());

    // Both are taken before the first wait, so that later checks compare against the sign-in this
    // sync began with.
    QPointer<MembershipManager> self(this);
    const quint64 generation = signInGeneration();
    SyncResult result = co_await fetchProfile(*token);
    // A profile that arrived has already been applied by fetchProfile; only a 401 goes on to the
    // refresh.
    if (!self || result.kind != SyncResultKind::Unauthorized)
        co_return;

    const bool refreshed = m_authManager && co_await m_authManager->refreshTokenIfNeeded();
    // A sync of a signed-out account must not sign out the one after it.
    if (!self || generation != signInGeneration())
        co_return;
    // The retry happens only when the refresh succeeded and a token is there; otherwise control
    // falls through to the logout.
    if (const std::optional<QString> renewed = refreshed && m_authManager ? m_authManager->accessToken() : std::nullopt) {
        result = co_await fetchProfile(*renewed);
        // The generation needs no check of its own here, because fetchProfile reports a changed
        // sign-in as a failure and not as a 401.
        if (!self || result.kind != SyncResultKind::Unauthorized)
            co_return;
    }
    // Reached when the refresh failed, gave no token, or the renewed token was refused as well.
    setSyncState(SyncState::error(QStringLiteral("Session expired, please log in again")));
    if (m_authManager)
        m_authManager->logout();
}

// Takes the token by value, since a reference could dangle once the coroutine is suspended.
QCoro::Task<MembershipManager::SyncResult> MembershipManager::fetchProfile(QString token)
{
    const std::optional<QUrl> url = AccountApi::endpoint(profilePath);
    if (!url)
        co_return SyncResult{SyncResultKind::Failure, QStringLiteral("Invalid URL")};

    QPointer<MembershipManager> self(this);
    const quint64 generation = signInGeneration();
    const AccountApi::Reply reply = co_await AccountApi::sendCounted(
        this, m_pendingReplies, bearerRequest(*url, token, m_timing.profileTimeoutMs), "GET");
    // An answer for a signed-out account is dropped whole.
    if (!self || generation != signInGeneration())
        co_return SyncResult{SyncResultKind::Failure, QStringLiteral("Signed out")};

    // Captures `this`, so it may be used only after the check above has shown that the object
    // still exists.
    const auto fail = [this](const QString &message) {
        setSyncState(SyncState::error(message));
        return SyncResult{SyncResultKind::Failure, message};
    };
    if (!reply.isHttp())
        co_return fail(reply.errorString.isEmpty() ? QStringLiteral("No HTTP response") : reply.errorString);
    // The sync state is left as it is, so a token that can be renewed shows no error in between.
    if (reply.status == 401)
        co_return SyncResult{SyncResultKind::Unauthorized, {}};
    if (reply.status != 200)
        co_return fail(QStringLiteral("HTTP %1").arg(reply.status));
    const std::optional<Profile> profile = parseProfile(reply.body);
    if (!profile)
        co_return fail(QStringLiteral("Invalid response"));

    // A part that was not sent keeps its earlier value. An empty key list does count as sent and
    // clears the keys.
    if (profile->membership)
        setMembership(profile->membership);
    if (profile->apiKeys)
        setApiKeys(*profile->apiKeys);
    setSyncState(SyncState::synced());
    // Has to follow the setters above, because it picks from `m_apiKeys` and filters by
    // `m_membership`.
    autoApplyFirstKey();
    co_return SyncResult{};
}

// Searches from the end, so the last key with status 1 is taken: statuses 1, 0, 1 select the third
// key. The settings decide whether writing the key also activates the provider.
void MembershipManager::autoApplyFirstKey()
{
    const bool activate = AppSettingsManager::shouldAutoApplyQuorvexProvider();
    const auto active = std::find_if(m_apiKeys.crbegin(), m_apiKeys.crend(), [](const ApiKeyInfo &key) { return key.status == 1; });
    if (active != m_apiKeys.crend()) {
        if (!activate)
            qInfo().noquote() << "[MembershipManager] Custom provider is active, syncing Zorvath key without switching models";
        applyKeyToConfig(*active, activate);
    }
    // Sent even when there was no active key to apply, so listeners learn of each sync that
    // succeeded.
    Q_EMIT profileSynced();
}

void MembershipManager::applyKeyToConfig(const ApiKeyInfo &key, bool activate)
{
    QStringList keyModels;
    for (const QString &model : key.models)
        keyModels.append(model.toLower());
    if (keyModels.isEmpty()) {
        qInfo().noquote() << QStringLiteral("[MembershipManager] API key %1 has no allowed models, skipping config update to preserve existing configuration").arg(key.keyId);
        return;
    }
    const std::optional<ProviderPreset> preset = m_presetManager->findProvider(AppSettingsManager::hostedProviderKey);
    const QList<PresetModel> candidates = preset ? preset->models : QList<PresetModel>();
    QList<PresetModel> kept;
    // With a known plan the plan's list does the filtering, and the key's own models mattered only
    // for the empty check above. Without one the key's models decide.
    if (m_membership) {
        kept = filterAllowedQuorvexModels(candidates);
    } else {
        for (const PresetModel &model : candidates)
            if (keyModels.contains(model.id.toLower()))
                kept.append(model);
    }
    // Without a preset there are no candidates either, so `kept` is empty and the address comes
    // from the account endpoint, or is empty when that has none.
    const QString baseUrl = preset ? preset->baseUrl : AccountApi::endpoint(QStringLiteral("/v1")).value_or(QUrl()).toString();
    if (const auto written = AppSettingsManager::writeQuorvexProvider(key.fullKey, kept, baseUrl, activate); !written)
        qWarning().noquote() << "[MembershipManager] hosted provider not written: " + written.error().localizedDescription();
}

// Keeps the order and the full preset entries of `models`; only the ids are compared, both in
// lower case.
QList<PresetModel> MembershipManager::filterAllowedQuorvexModels(const QList<PresetModel> &models) const
{
    QStringList allowed;
    for (const QString &id : allowedQuorvexModelIDs())
        allowed.append(id.toLower());
    QList<PresetModel> kept;
    for (const PresetModel &model : models)
        if (allowed.contains(model.id.toLower()))
            kept.append(model);
    return kept;
}

QCoro::Task<> MembershipManager::fetchKeysBilling()
{
    if (!m_authManager)
        co_return;
    const std::optional<QString> token = m_authManager->accessToken();
    // The loading flag admits one billing request at a time. Once it is set, a path that leaves
    // with the object still alive must clear it, or no later call would get past this line.
    if (!token || m_isBillingLoading)
        co_return;
    setBillingLoading(true);
    const std::optional<QUrl> url = AccountApi::endpoint(keysBillingPath);
    if (!url) {
        setBillingLoading(false);
        co_return;
    }

    QPointer<MembershipManager> self(this);
    const quint64 generation = signInGeneration();
    AccountApi::Reply reply = co_await AccountApi::sendCounted(
        this, m_pendingReplies, bearerRequest(*url, *token, m_timing.billingTimeoutMs), "GET");
    if (!self)
        co_return;
    // The refresh is made only for the sign-in that sent the request, so a late 401 does not touch
    // the token of the next one.
    if (reply.status == 401 && generation == signInGeneration()) {
        const bool refreshed = m_authManager && co_await m_authManager->refreshTokenIfNeeded();
        if (!self)
            co_return;
        const std::optional<QString> renewed = refreshed && m_authManager ? m_authManager->accessToken() : std::nullopt;
        // Unlike syncProfile, a failed refresh or a second 401 does not sign the account out; the
        // records simply stay as they were.
        if (renewed) {
            reply = co_await AccountApi::sendCounted(
                this, m_pendingReplies, bearerRequest(*url, *renewed, m_timing.billingTimeoutMs), "GET");
            if (!self)
                co_return;
        }
    }
    if (!reply.isHttp() && !reply.errorString.isEmpty())
        qInfo().noquote() << "[MembershipManager] fetchKeysBilling failed: " + reply.errorString;
    // An answer for an earlier sign-in is dropped, but the loading flag below is still cleared. A
    // 200 whose body cannot be parsed stores an empty list and counts as loaded.
    if (reply.status == 200 && generation == signInGeneration()) {
        setKeysBilling(parseBillingArray(reply.body));
        setHasLoadedKeysBilling(true);
    }
    setBillingLoading(false);
}

// Without an auth manager this is 0.
quint64 MembershipManager::signInGeneration() const
{
    return m_authManager ? m_authManager->signInGeneration() : 0;
}

// While the plan is unknown the widest list applies, so seven ids are allowed instead of the six
// of Free and Pro.
QStringList MembershipManager::allowedQuorvexModelIDs() const
{
    return m_membership ? allowedModelIDs(m_membership->level) : allowedModelIDsForAnyPlan();
}

QStringList MembershipManager::allowedModelIDs(MembershipLevel level)
{
    return level == MembershipLevel::Max ? allowedModelIDsForAnyPlan() : baseModelIds;
}

QStringList MembershipManager::allowedModelIDsForAnyPlan()
{
    return baseModelIds + QStringList{topLevelExtraModelId};
}

// Fails only when the body is not a JSON object. Parts that are missing or of the wrong type stay
// unset, which lets fetchProfile keep what it already has.
std::optional<MembershipManager::Profile> MembershipManager::parseProfile(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    Profile profile;
    if (const QJsonValue membership = object.value(QStringLiteral("membership")); membership.isObject())
        profile.membership = parseMembership(membership.toObject());
    if (const auto keys = JsonFieldReaders::objectList(object.value(QStringLiteral("api_keys")))) {
        QList<ApiKeyInfo> parsed;
        // A key without its required texts is skipped and the others are kept.
        for (const QJsonObject &element : *keys)
            if (const std::optional<ApiKeyInfo> key = parseApiKey(element))
                parsed.append(*key);
        profile.apiKeys = parsed;
    }
    return profile;
}

MembershipInfo MembershipManager::parseMembership(const QJsonObject &object)
{
    MembershipInfo info;
    // An unknown, missing or non-text level is treated as Free, which allows the smaller model
    // list.
    info.level = membershipLevelFromRawValue(object.value(QStringLiteral("level")).toString()).value_or(MembershipLevel::Free);
    info.expiresAt = parseDate(object.value(QStringLiteral("expires_at")));
    const QStringList allowed = allowedModelIDs(info.level);
    const QStringList sent = optionalTextList(object.value(QStringLiteral("models"))).value_or(QStringList());
    // No list, or an empty one, stands for all of the plan's models; a sent list is cut down to
    // the plan. For Free, ["qwen3.7-max", "kimi-k3"] gives ["qwen3.7-max"], and ["kimi-k3"] alone
    // gives an empty list.
    info.models = keepAllowed(sent.isEmpty() ? allowed : sent, allowed);
    info.maxBudget = optionalNumber(object.value(QStringLiteral("max_budget"))).value_or(0);
    info.rpmLimit = JsonFieldReaders::safeIntegerValue(object.value(QStringLiteral("rpm_limit"))).value_or(0);
    info.maxKeys = JsonFieldReaders::safeIntegerValue(object.value(QStringLiteral("max_keys"))).value_or(0);
    return info;
}

// The id, the name and the key text are required. The rest has defaults, and a missing status
// becomes 0, so autoApplyFirstKey passes over that key.
std::optional<ApiKeyInfo> MembershipManager::parseApiKey(const QJsonObject &object)
{
    const std::optional<QString> keyId = optionalText(object.value(QStringLiteral("key_id")));
    const std::optional<QString> keyName = optionalText(object.value(QStringLiteral("key_name")));
    const std::optional<QString> fullKey = optionalText(object.value(QStringLiteral("key")));
    if (!keyId || !keyName || !fullKey)
        return std::nullopt;
    ApiKeyInfo key;
    key.keyId = *keyId;
    key.keyName = *keyName;
    key.fullKey = *fullKey;
    key.models = optionalTextList(object.value(QStringLiteral("models"))).value_or(QStringList());
    key.label = optionalText(object.value(QStringLiteral("label")));
    key.status = JsonFieldReaders::safeIntegerValue(object.value(QStringLiteral("status"))).value_or(0);
    return key;
}

QList<KeyBillingInfo> MembershipManager::parseBillingArray(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    std::optional<QList<QJsonObject>> records;
    // The records may come as {"keys": [...]} or as a bare array; any other shape gives an empty
    // result.
    if (document.isObject())
        records = JsonFieldReaders::objectList(document.object().value(QStringLiteral("keys")));
    else if (document.isArray())
        records = JsonFieldReaders::objectList(document.array());
    if (!records)
        return {};

    QList<KeyBillingInfo> parsed;
    for (const QJsonObject &object : *records) {
        const std::optional<QString> key = optionalText(object.value(QStringLiteral("key")));
        if (!key)
            continue;
        KeyBillingInfo record;
        record.key = *key;
        // The key text stands in for a missing id or name, so a record is dropped only when the
        // key itself is missing.
        record.keyId = optionalText(object.value(QStringLiteral("key_id"))).value_or(*key);
        record.keyName = optionalText(object.value(QStringLiteral("key_name"))).value_or(*key);
        record.keyAlias = optionalText(object.value(QStringLiteral("key_alias")));
        record.spend = optionalNumber(object.value(QStringLiteral("spend"))).value_or(0);
        // Stays unset when absent, unlike the spend, so that "no budget" can be told from a budget
        // of 0.
        record.maxBudget = optionalNumber(object.value(QStringLiteral("max_budget")));
        record.budgetDuration = optionalText(object.value(QStringLiteral("budget_duration")));
        record.rpmLimit = JsonFieldReaders::safeIntegerValue(object.value(QStringLiteral("rpm_limit")));
        record.models = optionalTextList(object.value(QStringLiteral("models"))).value_or(QStringList());
        record.status = JsonFieldReaders::safeIntegerValue(object.value(QStringLiteral("status"))).value_or(0);
        record.createdAt = parseDate(object.value(QStringLiteral("created_at")));
        record.updatedAt = parseDate(object.value(QStringLiteral("updated_at")));
        record.expires = parseDate(object.value(QStringLiteral("expires")));
        parsed.append(record);
    }
    return parsed;
}

// Accepts two forms and returns UTC: "2030-01-02T03:04:05+02:00" becomes 01:04:05 UTC, and
// "2030-01-02 03:04:05" is taken as UTC already.
std::optional<QDateTime> MembershipManager::parseDate(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    // Internet date-time, with or without a fraction of a second, zone "Z" or "+hh:mm".
    static const QRegularExpression internetDate(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?(Z|[+-]\\d{2}:\\d{2})$"));
    // The pattern insists on a zone, because Qt's ISO parser would also accept a text without one
    // and read it as local time.
    if (internetDate.match(text).hasMatch()) {
        const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
        // The pattern checks only the digits, so a month 13 gets this far and is refused here; the
        // plain format below does not match it either.
        if (parsed.isValid())
            return parsed.toUTC();
    }
    QDateTime plain = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!plain.isValid())
        return std::nullopt;
    // Parsing gave a local time. Setting the zone keeps the clock reading, whereas toUTC would
    // shift it by the local offset.
    plain.setTimeZone(QTimeZone::utc());
    return plain;
}

// Like the setters below, it returns when nothing changed, so a repeated sync causes no needless
// updates. The value is stored before the signal, so a directly connected slot already reads the
// new one.
void MembershipManager::setMembership(const std::optional<MembershipInfo> &membership)
{
    if (m_membership == membership)
        return;
    m_membership = membership;
    Q_EMIT membershipChanged();
}

void MembershipManager::setApiKeys(const QList<ApiKeyInfo> &apiKeys)
{
    if (m_apiKeys == apiKeys)
        return;
    m_apiKeys = apiKeys;
    Q_EMIT apiKeysChanged();
}

void MembershipManager::setSyncState(const SyncState &state)
{
    if (m_syncState == state)
        return;
    m_syncState = state;
    Q_EMIT syncStateChanged();
}

void MembershipManager::setKeysBilling(const QList<KeyBillingInfo> &records)
{
    if (m_keysBilling == records)
        return;
    m_keysBilling = records;
    Q_EMIT keysBillingChanged();
}

void MembershipManager::setBillingLoading(bool loading)
{
    if (m_isBillingLoading == loading)
        return;
    m_isBillingLoading = loading;
    Q_EMIT isBillingLoadingChanged();
}

void MembershipManager::setHasLoadedKeysBilling(bool loaded)
{
    if (m_hasLoadedKeysBilling == loaded)
        return;
    m_hasLoadedKeysBilling = loaded;
    Q_EMIT hasLoadedKeysBillingChanged();
}

// Wraps each key in a QVariant in a list built anew at each call, so changing the result does not
// change the stored keys.
QVariantList MembershipManager::apiKeyList() const
{
    QVariantList list;
    for (const ApiKeyInfo &key : m_apiKeys)
        list.append(QVariant::fromValue(key));
    return list;
}

QVariantList MembershipManager::keysBillingList() const
{
    QVariantList list;
    for (const KeyBillingInfo &record : m_keysBilling)
        list.append(QVariant::fromValue(record));
    return list;
}
