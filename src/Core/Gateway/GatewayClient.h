#pragma once

#include "Core/Auth/DeviceAuthTokenStore.h"
#include "Core/Auth/DeviceIdentity.h"
#include "GatewayChatAbortRequestRegistry.h"
#include "GatewayChatEvent.h"
#include "GatewayChatRecoverySnapshot.h"
#include "GatewayChatRunStatusRequestRegistry.h"
#include "GatewayChatSendRequestRegistry.h"
#include "GatewayConnectError.h"
#include "GatewayConnectionState.h"
#include "GatewayDeltaFrameReader.h"
#include "GatewayInbox.h"
#include "GatewayListenerCheck.h"
#include "GatewayPendingRequests.h"
#include "GatewayProcessIdentity.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class GatewayChatEventHub;
class GatewayChatEventStream;
class QTimer;
class GatewaySocket;

// A repeated `chat.send` of a turn that was never acknowledged carries the
// process epoch its run started under; it goes out only to that same process.
struct GatewayChatSendMode
{
    bool isProbe = false;
    std::optional<quint64> originatingEpoch;

    static GatewayChatSendMode normal() { return {}; }
    static GatewayChatSendMode probe(std::optional<quint64> originatingEpoch) { return {true, originatingEpoch}; }
};

// The app's one link to the core's gateway: the signed handshake, the
// requests and their answers, the chat and agent events, and a link kept
// alive by a heartbeat and a bounded reconnection. Lives on the main thread.
class GatewayClient : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dashboard owns the gateway client")
    Q_PROPERTY(GatewayConnectionState connectionState READ connectionState NOTIFY connectionStateChanged)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
    Q_PROPERTY(QVariant lastConnectError READ lastConnectErrorValue NOTIFY lastConnectErrorChanged)

public:
    struct Credentials
    {
        int port = defaultPort;
        QString token;
    };
    using CredentialsProvider = std::function<Credentials()>;
    using Clock = std::chrono::steady_clock;

    static constexpr int defaultPort = 18789;
    // The largest message accepted from the gateway; a larger one closes the link with 1009.
    static constexpr qint64 maxIncomingMessageBytes = 64 * 1024 * 1024;
    // Bounds of a handshake: what is past them ends the link with a
    // "HANDSHAKE_REFUSED" connect error. A nonce is a few dozen characters,
    // a rejection's code and message a line each.
    static constexpr qsizetype maxChallengeNonceLength = 1024;
    static constexpr qsizetype maxRejectionTextLength = 16 * 1024;
    static constexpr int maxChallengesPerLink = 3;

    GatewayClient(int port, const QString &authToken, CredentialsProvider credentialsProvider = {},
                  QObject *parent = nullptr);
    ~GatewayClient() override;

    // `gateway.port` and `gateway.auth.token` of ~/.orvane/orvane.json, read afresh.
    static Credentials configuredCredentials();

    // Fresh id for a request frame (also the connect instance id): an upper-case UUID.
    static QString newRequestId();
    // A compact {"type":"req","id","method","params"} frame.
    static QByteArray requestFrame(const QString &id, const QString &method, const QJsonObject &params);

    // Both return at once; state changes are published afterwards, in order.
    Q_INVOKABLE void connect();
    Q_INVOKABLE void disconnect();

    GatewayConnectionState connectionState() const { return m_connectionState; }
    bool isConnected() const { return m_isConnected; }
    std::optional<GatewayConnectError> lastConnectError() const { return m_lastConnectError; }

    // Requests. None throws; every failure is folded into the result.
    QCoro::Task<GatewayChatSendResult> chatSend(QString sessionKey, QString message, QString idempotencyKey,
                                                QJsonArray attachments = {}, std::optional<QString> thinking = {},
                                                GatewayChatSendMode mode = GatewayChatSendMode::normal());
    QCoro::Task<GatewayChatAbortResult> abortChat(QString sessionKey, std::optional<QString> runId = {});
    QCoro::Task<bool> patchSessionModel(QString sessionKey, QString model);
    QCoro::Task<bool> patchSessionThinkingLevel(QString sessionKey, std::optional<QString> level);
    QCoro::Task<std::optional<GatewayChatRunStatusSnapshot>> fetchChatRunStatus(QString runId);
    QCoro::Task<std::optional<GatewayChatRecoverySnapshot>> fetchChatRecoverySnapshot(QString sessionKey);

    // Event subscriptions: subscribe before sending the turn, bind once acknowledged.
    std::shared_ptr<GatewayChatEventStream> subscribeToEvents(const QString &subscriberId, const QString &runId,
                                                              const QString &sessionKey);
    void bindEventSubscription(const QString &subscriberId, const QString &runId, const QString &sessionKey);
    void unsubscribe(const QString &subscriberId);
    bool hasEventSubscription(const QString &subscriberId) const;

    // Which gateway process runs belong to.
    GatewayProcessFingerprint currentProcessFingerprint() const;
    std::optional<quint64> capturedProcessEpoch() const;
    bool allowsChatSendProbe(std::optional<quint64> originatingEpoch) const;

    // One incoming frame, read and handled at once whatever its length (the
    // socket's own long frames are read on a worker, in order).
    void handleMessage(const QString &text);
    void handleFrame(const QByteArray &utf8);
    void handleChatEventPayload(const QJsonObject &payload);
    void handleAgentEventPayload(const QJsonObject &payload);
    // The text an `error` chat event carries to the user.
    static QString chatErrorMessage(const QJsonObject &payload, const QString &hostedSiteAddress);

    // Who holds the port, asked before each connect request (for tests; the
    // kernel's tables by default): only ours gets the token and the device.
    void setListenerReader(GatewayListenerCheck::Reader reader) { m_listenerReader = std::move(reader); }

    // Where the budget and missing-key notices send the user.
    void setHostedSiteAddress(const QString &address) { m_hostedSiteAddress = address; }
    // Multiplies every delay (handshake, back-off, heartbeat, stable link, request time-outs); for tests.
    void setClockScale(double scale) { m_clockScale = scale; }
    // Heartbeat pings sent so far: one goes out only once the one before was
    // answered, so N sent means N - 1 answered.
    quint64 heartbeatsSent() const { return m_pingCount; }
    // The reconnect attempts counted since a link last stayed up for the stable period.
    int reconnectAttempt() const { return m_reconnectAttempt; }
    // Whether a reconnect is scheduled; once the back-off gives up, none is.
    bool isReconnectPending() const { return m_reconnectPending; }

Q_SIGNALS:
    void connectionStateChanged(const GatewayConnectionState &state);
    void isConnectedChanged(bool isConnected);
    void lastConnectErrorChanged();

private:
    struct ResponseTables
    {
        GatewayPendingRequests<GatewayReply<bool>> pendingResponses;
        GatewayPendingRequests<GatewayReply<std::optional<GatewayChatRecoverySnapshot>>> pendingChatHistoryResponses;
    };

    QVariant lastConnectErrorValue() const;
    QCoro::Task<bool> sendSessionsPatch(QJsonObject params);
    // The device's identity, loaded (or made and stored) at its first use.
    const DeviceIdentity &deviceIdentity();

    void establishConnection();
    void teardownSession();
    void scheduleHandshakeTimeout(quint64 generation);
    void scheduleReconnect();
    // The back-off starts over only once a link has stayed up for a while, so
    // a gateway that drops every link after its hello still ends in "gave up".
    void scheduleAttemptCounterReset(quint64 generation);
    void startHeartbeat();
    void stopHeartbeat();
    void heartbeatTick();
    void publishConnectionState(const GatewayConnectionState &state);
    void publishLastConnectError(const std::optional<GatewayConnectError> &error);
    // The connect request, once the listener on the port is known to be ours.
    void sendConnectRequestToOurGateway();
    void sendConnectRequest();
    void handleResponse(const QString &id, const QJsonObject &frame);
    bool handleChatSendAnswer(const QString &id, const QJsonObject &frame);
    void handleConnectAnswer(const QJsonObject &frame);
    void persistDeviceTokenFromHello(const std::optional<QJsonObject> &payload);
    void handleChallenge(const QJsonValue &payload);
    // Ends the link over a handshake past its bounds, with the error published.
    void refuseHandshake(GatewayConnectError::Refusal refusal);
    // False for a delta older (lower `seq`) than one already applied for its run.
    void handleChatDelta(const GatewayDeltaFrameReader::Delta &delta);
    void handleInboxFrame(const GatewayInbox::ReadFrame &frame, quint64 generation);
    void handleReadFrame(const GatewayInbox::ReadFrame &read);
    bool acceptsDeltaSequence(const QString &runId, std::optional<double> sequence);
    bool isCurrentSocket(const GatewaySocket *socket, quint64 generation) const;

    // Sends one text frame on the current socket (queued until it opens);
    // `completion` learns whether it went out.
    void sendFrame(const QByteArray &json, std::function<void(bool)> completion);
    void flushOutbox();
    int scaledMs(double seconds) const;

    GatewayConnectionState m_connectionState = GatewayConnectionState::disconnected();
    bool m_isConnected = false;
    std::optional<GatewayConnectError> m_lastConnectError;
    int m_port;
    QString m_authToken;
    CredentialsProvider m_credentialsProvider;
    QPointer<GatewaySocket> m_socket;
    GatewayReconnectPolicy m_reconnectPolicy;
    int m_reconnectAttempt = 0;
    bool m_isIntentionalDisconnect = false;
    std::shared_ptr<ResponseTables> m_responses;
    std::shared_ptr<GatewayChatSendRequestRegistry> m_chatSendRequestRegistry;
    std::shared_ptr<GatewayChatAbortRequestRegistry> m_chatAbortRequestRegistry;
    std::shared_ptr<GatewayChatRunStatusRequestRegistry> m_chatRunStatusRequestRegistry;
    std::optional<QString> m_pendingConnectRequestId;
    std::shared_ptr<GatewayChatEventHub> m_eventHub;
    bool m_reconnectPending = false;
    bool m_recoveryCycleActive = false;
    quint64 m_connectionGeneration = 0;
    std::optional<quint64> m_pendingHandshakeGeneration;
    GatewayProcessIdentity m_processIdentity;
    QTimer *m_heartbeatTimer = nullptr;
    std::optional<Clock::time_point> m_outstandingPingSentAt;
    QByteArray m_outstandingPingPayload;
    GatewayInbox *m_inbox = nullptr;
    quint64 m_pingCount = 0;
    double m_pingInterval = 30;
    double m_pingTimeout = 30;
    double m_stableLinkDuration = 30;
    bool m_isHelloHandled = false;
    QHash<QString, double> m_appliedDeltaSequences;
    // Read or made at the first connect: nothing needs the key before it.
    std::optional<DeviceIdentity> m_deviceIdentity;
    DeviceAuthTokenStore m_tokenStore;
    // What this client last wrote to the token store; an equal hello writes nothing.
    std::optional<QStringList> m_persistedDeviceToken;
    std::optional<QString> m_pendingChallengeNonce;
    GatewayListenerCheck::Reader m_listenerReader = &GatewayListenerCheck::holderFromKernel;
    bool m_isListenerCheckPending = false;
    int m_challengesOnLink = 0;
    QString m_connectRole;
    QString m_hostedSiteAddress;
    double m_clockScale = 1.0;
    QList<std::pair<QByteArray, std::function<void(bool)>>> m_outbox;
};
