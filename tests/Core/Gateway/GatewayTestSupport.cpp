/*
 * Collects log messages by putting a handler in front of the current Qt message handler. The
 * category, the lines and the previous handler are globals, because Qt takes a plain function, so
 * one capture can be active at a time.
 */
#include "GatewayTestSupport.h"

#include <QMutex>

namespace {
QMutex captureMutex;
QByteArray capturedCategory;
QStringList capturedLines;
QtMessageHandler previousHandler = nullptr;

void captureHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        // The lock ends with this block, before the message is passed on, so the previous handler
        // runs without holding it.
        QMutexLocker locker(&captureMutex);
        if (context.category && capturedCategory == context.category)
            capturedLines.append(message);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}
} // namespace

LogCapture::LogCapture(const char *category)
{
    QMutexLocker locker(&captureMutex);
    capturedCategory = category;
    capturedLines.clear();
    previousHandler = qInstallMessageHandler(captureHandler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previousHandler);
    QMutexLocker locker(&captureMutex);
    capturedLines.clear();
}

QStringList LogCapture::lines() const
{
    QMutexLocker locker(&captureMutex);
    return capturedLines;
}

bool LogCapture::contains(const QString &text) const
{
    const QStringList all = lines();
    return std::any_of(all.begin(), all.end(), [&text](const QString &line) { return line.contains(text); });
}
