/*
 * Runs a login command as a child process and turns its output into a status and a code image for
 * QML. A start first cancels any earlier login, then makes fresh per-login state and a child whose
 * signals carry the generation number current at that moment. Output gathers in a buffer that is
 * searched for success first and a code second. The child's end triggers one delayed last look at
 * that buffer. Every handler compares its number with the current one, so raising the number is
 * enough to silence an old login.
 */
#include "Features/Channels/ViewModels/WeixinChannelViewModel.h"

#include "Features/Channels/Services/AsciiQrCode.h"
#include "Features/Channels/Services/WeixinLoginOutput.h"
#include "Features/Channels/Services/WeixinLoginTrace.h"

#include <QTimer>

// What one login keeps while its child runs: the output since the last code,
// a decoder that carries a character split across two reads, and its trace.
struct WeixinChannelViewModel::Login
{
    QString buffer;
    QStringDecoder decoder{QStringDecoder::Utf8};
    // Null when the host gives no trace path.
    std::unique_ptr<WeixinLoginTrace> trace;
};

WeixinChannelViewModel::WeixinChannelViewModel(WeixinLoginOperations operations, QObject *parent)
    : QObject(parent)
    , m_operations(std::move(operations))
{
}

// A running child is destroyed with this object, which ends its process group.
WeixinChannelViewModel::~WeixinChannelViewModel() = default;

QString WeixinChannelViewModel::qrImageSource() const
{
    if (!m_qrImage)
        return {};
    return QStringLiteral("image://%1/%2").arg(imageProviderId).arg(m_imageNumber);
}

void WeixinChannelViewModel::setLoginStatus(const WeixinLoginStatus &status)
{
    if (m_loginStatus == status)
        return;
    m_loginStatus = status;
    Q_EMIT loginStatusChanged();
}

void WeixinChannelViewModel::setQrImage(const std::optional<QImage> &image)
{
    // Clearing twice is silent, but a new image always counts, even one equal to the last.
    if (!image && !m_qrImage)
        return;
    m_qrImage = image;
    ++m_imageNumber;
    Q_EMIT qrImageChanged();
}

void WeixinChannelViewModel::loginWeixinChannel()
{
    setLoginStatus(WeixinLoginStatus::waitingScan());
    setQrImage(std::nullopt);
    // Must come before the new Login is made, since it drops m_login, and before startChild, which
    // captures the number raised here.
    cancelWeixinLogin();
    m_login = std::make_unique<Login>();
    if (m_operations.tracePath) {
        if (const QString path = m_operations.tracePath(); !path.isEmpty())
            m_login->trace = WeixinLoginTrace::create(path);
    }
    startChild();
}

void WeixinChannelViewModel::startChild()
{
    const QString pathValue = m_operations.enrichedPath();
    trace(QStringLiteral("PATH=") + pathValue);
    WeixinLoginChild *child = m_operations.makeChild(loginCommand, pathValue);
    child->setParent(this);
    m_child = child;
    const quint64 generation = m_generation;
    connect(child, &WeixinLoginChild::outputArrived, this,
            [this, generation](const QByteArray &bytes) { handleOutput(generation, bytes); });
    connect(child, &WeixinLoginChild::ended, this, [this, generation](int status) { handleEnd(generation, status); });
    connect(child, &WeixinLoginChild::started, this, [this, generation](qint64 processId) {
        if (isCurrent(generation))
            trace(QStringLiteral("Process started, pid=%1").arg(processId));
    });
    connect(child, &WeixinLoginChild::failedToStart, this, [this, generation](const QString &description) {
        if (!isCurrent(generation))
            return;
        trace(QStringLiteral("Failed to start process: ") + description);
        setLoginStatus(WeixinLoginStatus::failed(QStringLiteral("Failed to start login: ") + description));
    });
    // Started last, so that even a signal sent during start finds its handler connected.
    child->start();
}

void WeixinChannelViewModel::cancelWeixinLogin()
{
    // Disconnecting the child does not stop a late read already waiting on its timer; the new
    // number does.
    ++m_generation;
    m_login.reset();
    releaseChild();
}

void WeixinChannelViewModel::resetWeixinLogin()
{
    cancelWeixinLogin();
    setQrImage(std::nullopt);
    setLoginStatus(WeixinLoginStatus::idle());
}

// The child goes once it has ended; ending it may take a moment.
void WeixinChannelViewModel::releaseChild()
{
    WeixinLoginChild *child = m_child;
    m_child = nullptr;
    if (!child)
        return;
    disconnect(child, nullptr, this, nullptr);
    if (!child->isRunning()) {
        child->deleteLater();
        return;
    }
    // Connected before terminate, so an end that comes at once still deletes the child. Until then
    // it stays parented to this object.
    connect(child, &WeixinLoginChild::ended, child, &QObject::deleteLater);
    child->terminate();
}

void WeixinChannelViewModel::handleOutput(quint64 generation, const QByteArray &bytes)
{
    if (!isCurrent(generation) || !m_login)
        return;
    Login &login = *m_login;
    // The decoder converts only when its result becomes a QString, so hasError is meaningful only
    // after this line.
    const QString text = login.decoder(bytes);
    if (login.decoder.hasError()) {
        trace(QStringLiteral("readabilityHandler: failed to decode %1 bytes as UTF-8").arg(bytes.size()));
        // The whole read is dropped, but the buffer keeps its earlier text and the next read
        // starts decoding afresh.
        login.decoder.resetState();
        return;
    }
    login.buffer += text;
    trace(QStringLiteral("readabilityHandler: received %1 bytes").arg(bytes.size()));
    // The buffer stays raw and is stripped anew on each read, so a sequence or phrase split across
    // two reads is recognised once its rest arrives.
    const QString stripped = WeixinLoginOutput::withoutTerminalSequences(login.buffer);
    if (WeixinLoginOutput::reportsSuccess(stripped)) {
        trace(QStringLiteral("SUCCESS detected"));
        setLoginStatus(WeixinLoginStatus::success());
        Q_EMIT loginSucceeded();
        return;
    }
    trace(QStringLiteral("lines=%1, qrChars=%2")
              .arg(WeixinLoginOutput::lineCount(stripped))
              .arg(AsciiQrCode::glyphCount(stripped)));
    const auto image = AsciiQrCode::parseAsciiQRCode(stripped);
    if (!image) {
        trace(QStringLiteral("QR parse returned nil"));
        return;
    }
    trace(QStringLiteral("QR IMAGE PARSED OK, size=%1x%2").arg(image->width()).arg(image->height()));
    // Cleared before the signals below, whose receivers may cancel the login and free it. The next
    // code is then parsed without this one in front.
    login.buffer.clear();
    setQrImage(image);
    setLoginStatus(WeixinLoginStatus::waitingScan());
}

void WeixinChannelViewModel::handleEnd(quint64 generation, int status)
{
    if (!isCurrent(generation))
        return;
    trace(QStringLiteral("Process terminated, status=%1").arg(status));
    // The number is checked again when the timer fires, as another login may have begun meanwhile.
    QTimer::singleShot(m_operations.lateReadDelayMilliseconds, this,
                       [this, generation, status] { readLate(generation, status); });
}

// A code printed just before the end may not have been read yet; a child that
// failed without ever printing one is reported.
void WeixinChannelViewModel::readLate(quint64 generation, int status)
{
    if (!isCurrent(generation) || !m_login)
        return;
    // A code already shown or a success stands, whatever the exit status. Without either, status 3
    // and no code in the buffer gives "Login process exited with code 3".
    if (m_loginStatus.phase != WeixinLoginPhase::Success && !m_qrImage) {
        const QString buffer = m_login->buffer;
        trace(QStringLiteral("Final accumulated length=%1").arg(buffer.size()));
        if (const auto image = AsciiQrCode::parseAsciiQRCode(WeixinLoginOutput::withoutTerminalSequences(buffer))) {
            trace(QStringLiteral("Late QR parse succeeded!"));
            setQrImage(image);
            setLoginStatus(WeixinLoginStatus::waitingScan());
        } else if (status != 0) {
            setLoginStatus(WeixinLoginStatus::failed(QStringLiteral("Login process exited with code %1").arg(status)));
        }
    }
    m_login->trace.reset();
}

void WeixinChannelViewModel::trace(const QString &message)
{
    // Does nothing without a login or a trace, so callers need not check.
    if (m_login && m_login->trace)
        m_login->trace->write(message);
}
