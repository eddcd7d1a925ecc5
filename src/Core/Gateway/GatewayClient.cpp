/*
 * Keeps one WebSocket link to the gateway on this machine and routes what arrives on it. A link
 * opens, waits for a challenge, checks who owns the listening port, sends the connect request and
 * counts as connected once the answer has no error. Failures along the way end in
 * scheduleReconnect, which tears the link down and tries again after a delay until the attempts
 * run out. teardownSession raises m_connectionGeneration, and callbacks carry the generation they
 * were made for, so late ones from an old link do nothing. State changes for observers are posted
 * to the event loop.
 */
#include "GatewayClient.h"

#include "Core/Auth/AccountApi.h"
#include "Core/Gateway/GatewayClientLog.h"
#include "GatewayChatEventHub.h"
#include "GatewayChatEventStream.h"
#include "GatewayHandshake.h"
#include "GatewayJsonReaders.h"
#include "GatewaySocket.h"
#include "Platform/PhaseLog.h"
#include "Shared/Models/AppSettingsManager.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QTimer>
#include <QUuid>

GatewayClient::GatewayClient(int port, const QString &authToken, CredentialsProvider credentialsProvider,
                             QObject *parent)
    : QObject(parent)
    , m_port(port)
    , m_authToken(authToken)
    , m_credentialsProvider(std::move(credentialsProvider))
    , m_responses(std::make_shared<ResponseTables>())
    , m_chatSendRequestRegistry(std::make_shared<GatewayChatSendRequestRegistry>())
    , m_chatAbortRequestRegistry(std::make_shared<GatewayChatAbortRequestRegistry>())
    , m_chatRunStatusRequestRegistry(std::make_shared<GatewayChatRunStatusRequestRegistry>())
    , m_eventHub(GatewayChatEventHub::create())
    , m_connectRole(GatewayHandshake::operatorRole)
    , m_hostedSiteAddress(AccountApi::baseUrl().toString())
{
    // Frames come back from the inbox with the generation they were pushed under, which lets
    // handleInboxFrame drop those of an older link.
    m_inbox = new GatewayInbox(
        [this](const GatewayInbox::ReadFrame &frame, quint64 generation) { handleInboxFrame(frame, generation); }, this);
}

GatewayClient::~GatewayClient()
{
    // Set before the teardown so that nothing still running can schedule another connection.
    m_isIntentionalDisconnect = true;
    teardownSession();
}

// Reads port and token from the app's configuration. A missing file or a field of the wrong type
// leaves the default of Credentials in place, so the caller gets a usable object rather than an
// error.
GatewayClient::Credentials GatewayClient::configuredCredentials()
{
    Credentials credentials;
    const auto config = AppSettingsManager::readConfigDict(AppSettingsManager::defaultConfigPath());
    if (!config)
        return credentials;
    const QJsonObject gateway = config->value(QLatin1String("gateway")).toObject();
    const QJsonValue port = gateway.value(QLatin1String("port"));
    // JSON numbers are doubles, and toInt gives 0 for one that is not a whole int. A port of
    // 8080.5 therefore compares 8080.5 with 0 and is ignored.
    if (port.isDouble() && port.toDouble() == double(port.toInt()))
        credentials.port = port.toInt();
    const QJsonValue token = gateway.value(QLatin1String("auth")).toObject().value(QLatin1String("token"));
    if (token.isString())
        credentials.token = token.toString();
    return credentials;
}

QVariant GatewayClient::lastConnectErrorValue() const
{
    // An invalid QVariant stands for "no error".
    return m_lastConnectError ? QVariant::fromValue(*m_lastConnectError) : QVariant();
}

int GatewayClient::scaledMs(double seconds) const
{
    // Converts seconds to timer milliseconds through the clock scale: 2.5 s at a scale of 0.1
    // gives 250 ms. Negative results become 0, because a timer cannot take a negative interval.
    return int(std::max(0.0, seconds * 1000.0 * m_clockScale));
}

QString GatewayClient::newRequestId()
{
    // Answers are matched by this exact string, so its upper case form has to come back from the
    // gateway unchanged.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QByteArray GatewayClient::requestFrame(const QString &id, const QString &method, const QJsonObject &params)
{
    return QJsonDocument(QJsonObject{{QLatin1String("type"), QStringLiteral("req")},
                                     {QLatin1String("id"), id},
                                     {QLatin1String("method"), method},
                                     {QLatin1String("params"), params}})
        .toJson(QJsonDocument::Compact);
}

// Connection lifecycle --------------------------------------------------------

const DeviceIdentity &GatewayClient::deviceIdentity()
{
    // Loaded on first use and kept for the life of the client, so reconnects sign with the same
    // identity.
    if (!m_deviceIdentity)
        m_deviceIdentity = DeviceIdentityStore::loadOrCreate();
    return *m_deviceIdentity;
}

void GatewayClient::connect()
{
    // A second call while a link is open or opening changes nothing. After disconnect() the flag
    // is set, and the call goes through.
    if (m_socket && !m_isIntentionalDisconnect) {
        qCInfo(gwLog) << "connect() ignored: socket already in flight";
        return;
    }
    // Between attempts there is no socket, so the waiting retry needs its own check. Without it a
    // call here would reset the attempt counter and skip the delay.
    if (m_reconnectPending && !m_isIntentionalDisconnect) {
        qCInfo(gwLog) << "connect() ignored: reconnect already scheduled";
        return;
    }
    m_isIntentionalDisconnect = false;
    m_reconnectAttempt = 0;
    m_reconnectPending = false;
    // Read or made before the first socket opens; every later connect signs with it.
    deviceIdentity();
    // With subscribers present, the hello that follows is announced to them as a transport event.
    if (m_eventHub->subscriberCount() >= 1)
        m_recoveryCycleActive = true;
    publishConnectionState(GatewayConnectionState::connecting());
    establishConnection();
}

void GatewayClient::disconnect()
{
    m_isIntentionalDisconnect = true;
    m_reconnectPending = false;
    m_reconnectAttempt = 0;
    const int subscribers = m_eventHub->subscriberCount();
    // Remembers that subscribers are being cut off, so that a later successful connect tells them
    // the transport is back.
    m_recoveryCycleActive = subscribers >= 1;
    teardownSession();
    publishConnectionState(GatewayConnectionState::disconnected());
    if (subscribers >= 1)
        m_eventHub->broadcast(GatewayChatEvent::transport(GatewayConnectionState::disconnected()));
    publishLastConnectError(std::nullopt);
}

void GatewayClient::establishConnection()
{
    // Must come before the teardown and again guards against a disconnect requested in the
    // meantime.
    if (m_isIntentionalDisconnect)
        return;
    teardownSession();
    // Asked again on every attempt, so a port or token that changed while the link was down is
    // used by the next one.
    if (m_credentialsProvider) {
        const Credentials credentials = m_credentialsProvider();
        m_port = credentials.port;
        m_authToken = credentials.token;
    }
    if (m_port < 1 || m_port > 65535)
        return;
    const QUrl url(QStringLiteral("ws://127.0.0.1:%1/").arg(m_port));
    auto *socket = new GatewaySocket(QStringLiteral("http://127.0.0.1:%1").arg(m_port), maxIncomingMessageBytes, this);
    // Read after teardownSession, which raises the counter. A value taken earlier would make the
    // handlers below treat their own socket as outdated.
    const quint64 generation = m_connectionGeneration;

    // The class has its own connect(), which hides the one of QObject, so the qualified name is
    // needed here and below.
    QObject::connect(socket, &GatewaySocket::textMessageReceived, this, [this, socket, generation](const QString &text) {
        if (isCurrentSocket(socket, generation))
            m_inbox->push(text, generation);
    });
    QObject::connect(socket, &GatewaySocket::binaryMessageReceived, this, [this, socket, generation](const QByteArray &bytes) {
        // The JSON parser rejects malformed UTF-8 itself.
        if (isCurrentSocket(socket, generation))
            m_inbox->push(bytes, generation);
    });
    // One lost link may raise both signals. The first one tears the session down and detaches the
    // socket, so a second cannot use up another attempt.
    const auto onFailure = [this, socket, generation] {
        if (isCurrentSocket(socket, generation))
            scheduleReconnect();
    };
    QObject::connect(socket, &GatewaySocket::disconnected, this, onFailure);
    QObject::connect(socket, &GatewaySocket::failed, this, onFailure);
    // Frames handed over while the socket was still connecting are sent now, in the order they
    // were queued.
    QObject::connect(socket, &GatewaySocket::connected, this, [this, socket, generation] {
        if (isCurrentSocket(socket, generation))
            flushOutbox();
    });
    // Only the answer to the ping sent counts: pongs nobody asked for prove nothing.
    QObject::connect(socket, &GatewaySocket::pong, this, [this, socket, generation](quint64, const QByteArray &payload) {
        if (isCurrentSocket(socket, generation) && m_outstandingPingSentAt && payload == m_outstandingPingPayload)
            m_outstandingPingSentAt.reset();
    });

    m_socket = socket;
    QNetworkRequest request(url);
    socket->open(request);
    m_pendingHandshakeGeneration = generation;
    scheduleHandshakeTimeout(generation);
}

bool GatewayClient::isCurrentSocket(const GatewaySocket *socket, quint64 generation) const
{
    // Both parts are checked: the generation rejects callbacks from before a teardown, the pointer
    // rejects a socket that is no longer the one in use.
    return generation == m_connectionGeneration && socket == m_socket.data();
}

// Ends the current link and resets what belongs to it, and may be called with no link open. It
// neither publishes a state nor plans a retry; callers do that. Since it raises the generation,
// code that needs the number of the new period must read it afterwards.
void GatewayClient::teardownSession()
{
    stopHeartbeat();
    m_pendingConnectRequestId.reset();
    m_pendingHandshakeGeneration.reset();
    m_isHelloHandled = false;
    m_challengesOnLink = 0;
    m_isListenerCheckPending = false;
    // From here on, timers, inbox frames and send completions of the old link fail their
    // generation check.
    ++m_connectionGeneration;
    if (GatewaySocket *socket = m_socket.data()) {
        // Forgotten and detached before it is closed, so that closing cannot come back through the
        // failure handler and start a reconnect. deleteLater is used because this may run inside a
        // signal of that same socket.
        m_socket.clear();
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->close(GatewaySocket::closeGoingAway);
        socket->deleteLater();
    }
    // Frames that never reached a socket fail once the teardown is over.
    const auto unsent = std::exchange(m_outbox, {});
    // The application is the context object, not this client, so the completions still run when
    // the destructor did the teardown. They must therefore not assume that the client exists.
    for (const auto &[json, completion] : unsent)
        QTimer::singleShot(0, QCoreApplication::instance(), [completion = completion] { completion(false); });
}

void GatewayClient::scheduleHandshakeTimeout(quint64 generation)
{
    // Covers the whole way from opening the socket to the connect answer. The timer is not stopped
    // on success; it finds m_pendingHandshakeGeneration reset or changed and returns.
    QTimer::singleShot(scaledMs(m_reconnectPolicy.handshakeTimeout), this, [this, generation] {
        if (m_isIntentionalDisconnect || m_pendingHandshakeGeneration != generation || m_connectionGeneration != generation)
            return;
        qCCritical(gwLog).noquote()
            << QStringLiteral("Gateway protocol handshake timed out after %1s").arg(qint64(m_reconnectPolicy.handshakeTimeout));
        m_pendingHandshakeGeneration.reset();
        m_pendingConnectRequestId.reset();
        scheduleReconnect();
    });
}

void GatewayClient::publishConnectionState(const GatewayConnectionState &state)
{
    // Posted, so observers see every state in order but never run inside the receive path.
    QMetaObject::invokeMethod(
        this,
        [this, state] {
            // The members change here, when the posted call runs, so code that reads them right
            // after publishing still sees the old values. Signals are emitted on a change only,
            // and isConnected follows from the state.
            if (m_connectionState != state) {
                m_connectionState = state;
                Q_EMIT connectionStateChanged(state);
            }
            const bool connected = state.kind == GatewayConnectionState::Kind::connected;
            if (m_isConnected != connected) {
                m_isConnected = connected;
                Q_EMIT isConnectedChanged(connected);
            }
        },
        Qt::QueuedConnection);
}

void GatewayClient::publishLastConnectError(const std::optional<GatewayConnectError> &error)
{
    // Posted like the connection state, so the two keep the order in which they were published.
    QMetaObject::invokeMethod(
        this,
        [this, error] {
            if (m_lastConnectError == error)
                return;
            m_lastConnectError = error;
            Q_EMIT lastConnectErrorChanged();
        },
        Qt::QueuedConnection);
}

// Frames ------------------------------------------------------------------------

void GatewayClient::sendFrame(const QByteArray &json, std::function<void(bool)> completion)
{
    // Sends a frame or queues it while the socket is connecting. The completion may run before
    // this method returns, so callers must set up their own state first. True means that the
    // socket took the frame, not that the gateway received it.
    GatewaySocket *socket = m_socket.data();
    if (socket && socket->state() == QAbstractSocket::ConnectingState) {
        m_outbox.append({json, std::move(completion)});
        return;
    }
    const bool sent = socket && socket->state() == QAbstractSocket::ConnectedState
                      && socket->sendTextMessage(QString::fromUtf8(json)) > 0;
    completion(sent);
}

void GatewayClient::flushOutbox()
{
    // The queue is emptied before the loop because sendFrame can append to it, and a completion
    // can trigger a teardown that clears it.
    const auto queued = std::exchange(m_outbox, {});
    for (const auto &[json, completion] : queued)
        sendFrame(json, completion);
}

void GatewayClient::handleMessage(const QString &text)
{
    // Handles the text at once, without the generation check that frames from the socket pass
    // through.
    handleReadFrame(m_inbox->read(text));
}

void GatewayClient::handleFrame(const QByteArray &utf8)
{
    handleReadFrame(m_inbox->read(utf8));
}

// A frame that arrived on a link since torn down is dropped, as if the link
// had gone a moment sooner.
void GatewayClient::handleInboxFrame(const GatewayInbox::ReadFrame &frame, quint64 generation)
{
    if (generation == m_connectionGeneration)
        handleReadFrame(frame);
}

// Sorts a frame by its kind. Chat deltas arrive already decoded and skip the JSON path; for the
// rest, a document that is not an object or has no string `type` is dropped silently.
void GatewayClient::handleReadFrame(const GatewayInbox::ReadFrame &read)
{
    if (const auto *delta = std::get_if<GatewayDeltaFrameReader::Delta>(&read)) {
        handleChatDelta(*delta);
        return;
    }
    const QJsonDocument &document = std::get<QJsonDocument>(read);
    if (!document.isObject())
        return;
    const QJsonObject frame = document.object();
    const std::optional<QString> type = GatewayJsonReaders::stringField(frame, QLatin1StringView("type"));
    if (!type)
        return;
    if (*type == QLatin1StringView("event")) {
        const QString event = GatewayJsonReaders::stringField(frame, QLatin1StringView("event")).value_or(QString());
        const auto payload = frame.constFind(QLatin1StringView("payload"));
        // Chat and agent events need an object payload and are dropped without one. A challenge is
        // passed on regardless, since handleChallenge copes with a missing nonce.
        const bool hasObjectPayload = payload != frame.constEnd() && payload->isObject();
        if (event == QLatin1StringView("connect.challenge")) {
            handleChallenge(frame.value(QLatin1StringView("payload")));
        } else if (event == QLatin1StringView("chat") && hasObjectPayload) {
            handleChatEventPayload(payload->toObject());
        } else if (event == QLatin1StringView("agent") && hasObjectPayload) {
            handleAgentEventPayload(payload->toObject());
        }
        return;
    }
    if (*type == QLatin1StringView("res")) {
        const QJsonValue id = frame.value(QLatin1String("id"));
        // Without a string id there is no waiting request to match, so the answer can only be
        // logged.
        if (!id.isString()) {
            qCCritical(gwLog) << "Ignoring gateway response without a request id";
            return;
        }
        handleResponse(id.toString(), frame);
    }
}

// Offers the answer to one group of waiting requests after another; the first that knows the id
// consumes it. The id is taken out of its table on a match, so a duplicate answer ends in the log
// line at the bottom.
void GatewayClient::handleResponse(const QString &id, const QJsonObject &frame)
{
    const bool hasError = frame.contains(QLatin1String("error"));
    if (handleChatSendAnswer(id, frame))
        return;
    const std::optional<QString> rejection =
        hasError ? GatewayJsonReaders::gatewayErrorMessage(frame.value(QLatin1String("error"))) : std::nullopt;
    if (m_chatAbortRequestRegistry->resolve(id, GatewayChatAbortResponse::parse(frame), rejection))
        return;
    // The run id is passed separately so that the registry can compare it with the run asked
    // about. The parsers in these calls run before the id is looked up, so they must accept
    // answers meant for other requests.
    const QJsonValue runId = frame.value(QLatin1String("payload")).toObject().value(QLatin1String("runId"));
    if (m_chatRunStatusRequestRegistry->resolve(id, runId.isString() ? std::optional(runId.toString()) : std::nullopt,
                                                GatewayChatRunStatusSnapshot::parse(frame)))
        return;

    if (const auto historyWaiter = m_responses->pendingChatHistoryResponses.take(id)) {
        historyWaiter->resume(GatewayChatRecoverySnapshot::parse(frame));
        return;
    }
    if (const auto patchWaiter = m_responses->pendingResponses.take(id)) {
        // These callers learn just whether the gateway reported an error; the payload is not
        // passed on.
        patchWaiter->resume(!hasError);
        return;
    }
    // teardownSession resets this id, so an answer to the connect request of an earlier link does
    // not match.
    if (m_pendingConnectRequestId == id) {
        handleConnectAnswer(frame);
        return;
    }
    // The id comes from the other side and may have any length, so it is clipped for the log.
    qCCritical(gwLog).noquote() << QStringLiteral("Ignoring unmatched or late gateway response id=%1").arg(GatewayJsonReaders::clippedText(id));
}

void GatewayClient::handleChallenge(const QJsonValue &payload)
{
    // The link is already authenticated: signing again would only let the
    // gateway tear a healthy link down through the answer.
    if (m_isHelloHandled) {
        qCInfo(gwLog) << "Ignoring connect.challenge after the hello of this link";
        return;
    }
    // Counted per link and reset by teardownSession. With a limit of 3, the first three challenges
    // pass and the fourth refuses the handshake.
    if (++m_challengesOnLink > maxChallengesPerLink) {
        refuseHandshake(GatewayConnectError::Refusal::tooManyChallenges);
        return;
    }
    const QJsonValue nonce = payload.toObject().value(QLatin1String("nonce"));
    // Checked before the nonce is stored, so an oversized one ends the handshake instead of
    // counting as merely unusable.
    if (nonce.isString() && nonce.toString().size() > maxChallengeNonceLength) {
        refuseHandshake(GatewayConnectError::Refusal::challengeTooLarge);
        return;
    }
    // A nonce that is missing, not a string or not usable becomes absent, and the connect request
    // then goes out without a device block.
    m_pendingChallengeNonce = nonce.isString() ? std::optional(nonce.toString()) : std::nullopt;
    if (!GatewayHandshake::isUsableNonce(m_pendingChallengeNonce))
        m_pendingChallengeNonce.reset();
    sendConnectRequestToOurGateway();
}

void GatewayClient::sendConnectRequestToOurGateway()
{
    // A challenge during the check only renews the nonce the answer signs.
    if (m_isListenerCheckPending)
        return;
    // Blocks a second check while this one runs. It is cleared by the verdict or by
    // teardownSession.
    m_isListenerCheckPending = true;
    const quint64 generation = m_connectionGeneration;
    // Kept as a copy because the next attempt may change m_port before the verdict arrives.
    const int port = m_port;
    QCoro::connect(GatewayListenerCheck::verdict(port, m_listenerReader), this,
                   [this, generation, port](GatewayOwnership::Verdict owner) {
                       // The pending flag is left alone here: after a teardown it belongs to the
                       // newer link, which may have its own check running.
                       if (generation != m_connectionGeneration)
                           return;
                       m_isListenerCheckPending = false;
                       // The connect request is built from the auth token, so it waits until the
                       // process on the port is known to be ours. Any other verdict refuses the
                       // handshake, including one that could not settle the owner.
                       if (owner == GatewayOwnership::Verdict::ours) {
                           sendConnectRequest();
                           return;
                       }
                       PhaseLog("GatewayClient").warning(QStringLiteral("gateway_not_ours"),
                                                         {{QStringLiteral("port"), QString::number(port)},
                                                          {QStringLiteral("owner"), GatewayOwnership::name(owner)}});
                       refuseHandshake(GatewayConnectError::Refusal::foreignGateway);
                   });
}

// Handshake ---------------------------------------------------------------------

void GatewayClient::refuseHandshake(GatewayConnectError::Refusal refusal)
{
    // Observers see disconnected, then the error, then whatever scheduleReconnect publishes,
    // because these are posted in this order. A refusal uses up an attempt like any other failure.
    const GatewayConnectError error = GatewayConnectError::refused(refusal);
    qCCritical(gwLog).noquote() << QStringLiteral("Gateway handshake refused: code=%1 detail=%2. Will reconnect.")
                                       .arg(error.code, error.detailCode.value_or(QString()));
    teardownSession();
    publishConnectionState(GatewayConnectionState::disconnected());
    publishLastConnectError(error);
    scheduleReconnect();
}

namespace {

// Whether a rejection's texts stay within what the protocol needs.
bool isBoundedRejection(const QJsonValue &error)
{
    const QJsonObject object = error.toObject();
    // Values that are not strings, missing ones included, pass. Length is counted in UTF-16 units,
    // as QString::size does.
    const auto fits = [](const QJsonValue &value) {
        return !value.isString() || value.toString().size() <= GatewayClient::maxRejectionTextLength;
    };
    return fits(object.value(QLatin1String("code"))) && fits(object.value(QLatin1String("message")))
           && fits(object.value(QLatin1String("details")).toObject().value(QLatin1String("code")));
}

} // namespace

// Builds the connect request and sends it. A usable nonce adds a signed device block; without one,
// or if signing fails, the request still goes out and leaves it to the gateway to accept or reject
// it.
void GatewayClient::sendConnectRequest()
{
    GatewayHandshake::ConnectInput input;
    input.role = m_connectRole;
    input.gatewayToken = m_authToken;
    input.nonce = m_pendingChallengeNonce;
    input.locale = GatewayHandshake::currentLocaleCode();
    input.appVersion = GatewayHandshake::applicationVersion();
    input.instanceId = newRequestId();
    input.signedAtMs = QDateTime::currentMSecsSinceEpoch();
    const QString requestId = newRequestId();

    std::optional<QJsonObject> device;
    if (GatewayHandshake::isUsableNonce(input.nonce)) {
        device = GatewayHandshake::deviceBlock(deviceIdentity(), input);
        if (device) {
            qCInfo(gwLog).noquote() << QStringLiteral("Connect: signing v3 device payload deviceId=%1… usingBootstrapToken=%2")
                                           .arg(deviceIdentity().deviceId.left(12))
                                           .arg(int(!m_authToken.isEmpty()));
        } else {
            qCCritical(gwLog) << "Connect: device payload could not be signed — falling back to non-device connect";
        }
    } else {
        qCCritical(gwLog) << "Connect: no challenge nonce — falling back to non-device connect (legacy gateway?)";
    }
    // A nonce serves one request. Dropping it here keeps a later connect from signing with an old
    // one.
    m_pendingChallengeNonce.reset();

    const QByteArray json = requestFrame(requestId, QStringLiteral("connect"), GatewayHandshake::connectParams(input, device));
    const quint64 generation = m_connectionGeneration;
    // Set before sending, because the completion below can run inside sendFrame and compares
    // against this id.
    m_pendingConnectRequestId = requestId;
    if (!m_socket) {
        m_pendingConnectRequestId.reset();
        scheduleReconnect();
        return;
    }
    // The completion can outlive the client, hence the QPointer. The generation and id checks keep
    // a failed send of an old link from tearing down a newer one.
    sendFrame(json, [self = QPointer(this), generation, requestId](bool sent) {
        if (sent || !self || self->m_connectionGeneration != generation || self->m_pendingConnectRequestId != requestId)
            return;
        self->m_pendingConnectRequestId.reset();
        self->scheduleReconnect();
    });
}

void GatewayClient::handleConnectAnswer(const QJsonObject &frame)
{
    m_pendingConnectRequestId.reset();
    // Disarms the handshake timeout, which compares against this value.
    m_pendingHandshakeGeneration.reset();
    // The size check comes before the error is parsed, so oversized texts reach neither the log
    // nor the published error.
    if (frame.contains(QLatin1String("error")) && !isBoundedRejection(frame.value(QLatin1String("error")))) {
        refuseHandshake(GatewayConnectError::Refusal::rejectionTooLarge);
        return;
    }
    if (frame.contains(QLatin1String("error"))) {
        GatewayConnectError error = GatewayConnectError::parseConnectError(frame.value(QLatin1String("error")));
        // The stored token was turned down, so it is deleted and the next attempt does not offer
        // it again. The remembered copy must go too, or persistDeviceTokenFromHello would skip
        // saving the same token if the gateway issued it once more.
        if (GatewayConnectError::isDeviceTokenAuthFailure(error)) {
            m_tokenStore.clearToken(deviceIdentity().deviceId, m_connectRole);
            m_persistedDeviceToken.reset();
            qCInfo(gwLog) << "Cleared stored deviceToken due to token-related auth failure";
        }
        // Clipped after the token check above, which needs the codes in full.
        error.code = GatewayJsonReaders::clippedText(error.code);
        if (error.detailCode)
            error.detailCode = GatewayJsonReaders::clippedText(*error.detailCode);
        error.message = GatewayJsonReaders::clippedText(error.message);
        qCCritical(gwLog).noquote() << QStringLiteral("Gateway connect failed: code=%1 detail=%2 msg=%3. Will reconnect.")
                                           .arg(error.code, error.detailCode.value_or(QStringLiteral("-")), error.message);
        teardownSession();
        publishConnectionState(GatewayConnectionState::disconnected());
        publishLastConnectError(error);
        scheduleReconnect();
        return;
    }
    qCInfo(gwLog) << "Gateway connected successfully";
    const QJsonValue payloadValue = frame.value(QLatin1String("payload"));
    const std::optional<QJsonObject> payload = payloadValue.isObject() ? std::optional(payloadValue.toObject()) : std::nullopt;
    // A hello without an object payload still counts as connected; there is then simply no token
    // to store.
    persistDeviceTokenFromHello(payload);
    const GatewayProcessFingerprint fingerprint = m_processIdentity.applyHello(payload, QDateTime::currentDateTimeUtc());
    qCInfo(gwLog).noquote() << QStringLiteral("Gateway process identity epoch=%1 known=%2")
                                   .arg(fingerprint.epoch)
                                   .arg(int(fingerprint.isKnown));
    // Read before the flag is cleared below. It is set when a link was lost or subscribers were
    // waiting, so an ordinary first connect without them is not broadcast.
    const bool announce = m_recoveryCycleActive;
    m_isHelloHandled = true;
    m_reconnectPending = false;
    m_recoveryCycleActive = false;
    // The attempt counter is not reset at once, so a link that fails soon after its hello still
    // counts towards the limit.
    scheduleAttemptCounterReset(m_connectionGeneration);
    startHeartbeat();
    publishConnectionState(GatewayConnectionState::connected());
    publishLastConnectError(std::nullopt);
    if (announce)
        m_eventHub->broadcast(GatewayChatEvent::transport(GatewayConnectionState::connected()));
}

void GatewayClient::persistDeviceTokenFromHello(const std::optional<QJsonObject> &payload)
{
    if (!payload)
        return;
    const QJsonValue authValue = payload->value(QLatin1String("auth"));
    if (!authValue.isObject())
        return;
    const QJsonObject auth = authValue.toObject();
    const QJsonValue token = auth.value(QLatin1String("deviceToken"));
    if (!token.isString() || token.toString().isEmpty())
        return;
    QStringList scopes;
    const QJsonArray scopeArray = auth.value(QLatin1String("scopes")).toArray();
    // One scope that is not a string discards them all, so a partly understood list is not stored.
    // An empty or missing array gives no scopes.
    if (std::all_of(scopeArray.begin(), scopeArray.end(), [](const QJsonValue &v) { return v.isString(); })) {
        for (const QJsonValue &scope : scopeArray)
            scopes.append(scope.toString());
    }
    const QJsonValue roleValue = auth.value(QLatin1String("role"));
    // Falls back to the role this client connected with when the hello names none.
    const QString role = roleValue.isString() ? roleValue.toString() : m_connectRole;
    // Role, token and scopes form one list so that a single comparison shows whether anything
    // changed. A reconnect that brings the same values does not write the store again.
    const QStringList persisted = QStringList{role, token.toString()} + scopes;
    if (m_persistedDeviceToken == persisted)
        return;
    m_tokenStore.saveToken(deviceIdentity().deviceId, role, token.toString(), scopes);
    m_persistedDeviceToken = persisted;
    qCInfo(gwLog).noquote() << QStringLiteral("Persisted deviceToken for role=%1, scopes=%2")
                                   .arg(GatewayJsonReaders::clippedText(role),
                                        GatewayJsonReaders::clippedText(scopes.join(QLatin1Char(','))));
}

// Reconnection and heartbeat ----------------------------------------------------

void GatewayClient::scheduleReconnect()
{
    // Callers may report the same loss more than once; while a retry is waiting, further calls do
    // nothing and use up no attempt.
    if (m_isIntentionalDisconnect || m_reconnectPending)
        return;
    m_recoveryCycleActive = true;
    // Counts attempts already made. With a maximum of 5, values 0 to 4 are announced as attempts 1
    // to 5, and a failure at 5 ends the recovery.
    const int attempt = m_reconnectAttempt;
    if (attempt >= m_reconnectPolicy.maximumAttempts) {
        // With no retry pending and no socket left, connect() is accepted again and starts from
        // zero.
        m_reconnectPending = false;
        teardownSession();
        const auto exhausted = GatewayConnectionState::recoveryExhausted(attempt);
        publishConnectionState(exhausted);
        m_eventHub->broadcast(GatewayChatEvent::transport(exhausted));
        qCCritical(gwLog).noquote() << QStringLiteral("Gateway recovery exhausted after %1 attempts").arg(attempt);
        return;
    }
    const double delay = m_reconnectPolicy.delayAfter(attempt);
    m_reconnectAttempt = attempt + 1;
    m_reconnectPending = true;
    teardownSession();
    // Taken after the teardown, or the timer below would find a different generation and drop the
    // retry. A later disconnect() or connect() raises the number and so cancels this timer.
    const quint64 generation = m_connectionGeneration;
    const auto reconnecting = GatewayConnectionState::reconnecting(attempt + 1, m_reconnectPolicy.maximumAttempts);
    publishConnectionState(reconnecting);
    m_eventHub->broadcast(GatewayChatEvent::transport(reconnecting));
    qCCritical(gwLog).noquote() << QString::asprintf("Gateway reconnect attempt %ld/%ld in %fs", long(attempt + 1),
                                                     long(m_reconnectPolicy.maximumAttempts), delay);
    QTimer::singleShot(scaledMs(delay), this, [this, generation] {
        if (m_isIntentionalDisconnect || m_connectionGeneration != generation)
            return;
        // Cleared before connecting, because a failure of the new attempt must be able to schedule
        // the next one.
        m_reconnectPending = false;
        establishConnection();
    });
}

void GatewayClient::scheduleAttemptCounterReset(quint64 generation)
{
    QTimer::singleShot(scaledMs(m_stableLinkDuration), this, [this, generation] {
        // Runs out on the link that started it or has no effect: if the link was replaced
        // meanwhile, the count stays as it is.
        if (m_connectionGeneration == generation && m_isHelloHandled)
            m_reconnectAttempt = 0;
    });
}

void GatewayClient::startHeartbeat()
{
    stopHeartbeat();
    m_heartbeatTimer = new QTimer(this);
    m_heartbeatTimer->setTimerType(Qt::PreciseTimer);
    m_heartbeatTimer->setInterval(scaledMs(m_pingInterval));
    QObject::connect(m_heartbeatTimer, &QTimer::timeout, this, &GatewayClient::heartbeatTick);
    m_heartbeatTimer->start();
}

void GatewayClient::stopHeartbeat()
{
    // deleteLater rather than delete, since heartbeatTick calls this from the timer's own timeout
    // signal.
    if (m_heartbeatTimer) {
        m_heartbeatTimer->stop();
        m_heartbeatTimer->deleteLater();
        m_heartbeatTimer = nullptr;
    }
    // Forgetting the open ping keeps the next link from being blamed for a pong that the old one
    // owed.
    m_outstandingPingSentAt.reset();
    m_outstandingPingPayload.clear();
}

void GatewayClient::heartbeatTick()
{
    if (!m_socket || m_isIntentionalDisconnect)
        return;
    // One ping is open at a time. The running number makes its payload unique, so a late pong for
    // an earlier ping does not clear this one.
    if (!m_outstandingPingSentAt) {
        m_outstandingPingSentAt = Clock::now();
        m_outstandingPingPayload = QByteArray::number(++m_pingCount);
        m_socket->ping(m_outstandingPingPayload);
        return;
    }
    // Dividing by the scale turns real time back into policy seconds: 1.5 s at a scale of 0.1
    // counts as 15. The check runs on ticks, so with an interval of 10 and a timeout of 15 a lost
    // pong is noticed at about 20.
    const double elapsed = std::chrono::duration<double>(Clock::now() - *m_outstandingPingSentAt).count() / m_clockScale;
    if (elapsed < m_pingTimeout)
        return;
    qCCritical(gwLog).noquote() << QStringLiteral("Heartbeat: pong overdue by %1s, forcing reconnect").arg(qint64(elapsed));
    stopHeartbeat();
    scheduleReconnect();
}

// Process identity and subscriptions --------------------------------------------

GatewayProcessFingerprint GatewayClient::currentProcessFingerprint() const
{
    return m_processIdentity.fingerprint;
}

std::optional<quint64> GatewayClient::capturedProcessEpoch() const
{
    const GatewayProcessFingerprint fingerprint = currentProcessFingerprint();
    // An unknown process gives no epoch, so a caller cannot later mistake it for a match.
    return fingerprint.isKnown ? std::optional(fingerprint.epoch) : std::nullopt;
}

bool GatewayClient::allowsChatSendProbe(std::optional<quint64> originatingEpoch) const
{
    const GatewayProcessFingerprint fingerprint = currentProcessFingerprint();
    // True only if the gateway process is known and is the one the send started with. A missing
    // epoch on either side refuses the probe.
    return originatingEpoch && fingerprint.isKnown && fingerprint.epoch == *originatingEpoch;
}

std::shared_ptr<GatewayChatEventStream> GatewayClient::subscribeToEvents(const QString &subscriberId,
                                                                         const QString &runId, const QString &sessionKey)
{
    // Subscriptions live in the hub and not on the link, so a reconnect does not drop them.
    // connect() and disconnect() ask the same hub whether anyone is listening.
    return m_eventHub->stream(subscriberId, runId, sessionKey);
}

void GatewayClient::bindEventSubscription(const QString &subscriberId, const QString &runId, const QString &sessionKey)
{
    m_eventHub->bindRun(subscriberId, runId, sessionKey);
}

void GatewayClient::unsubscribe(const QString &subscriberId)
{
    m_eventHub->unsubscribe(subscriberId);
}

bool GatewayClient::hasEventSubscription(const QString &subscriberId) const
{
    return m_eventHub->hasSubscription(subscriberId);
}
