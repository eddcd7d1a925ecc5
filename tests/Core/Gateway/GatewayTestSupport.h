/*
 * Records what a client does over time, its states and its log lines, for tests to compare
 * afterwards.
 */
#pragma once

#include "Core/Gateway/GatewayClient.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// Every connection state a client publishes, in order.
class StateRecorder : public QObject
{
public:
    // Make it before calling connect(), or the first states are missed. Passing this as the
    // context ends the connection when the recorder goes.
    explicit StateRecorder(GatewayClient &client)
    {
        QObject::connect(&client, &GatewayClient::connectionStateChanged, this,
                         [this](const GatewayConnectionState &state) { states.append(state); });
    }
    bool contains(const GatewayConnectionState &state) const { return states.contains(state); }

    QList<GatewayConnectionState> states;
};

// Log lines of one category while it lives.
class LogCapture
{
public:
    explicit LogCapture(const char *category = "com.orvane.installer.GatewayClient");
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    bool contains(const QString &text) const;
};
