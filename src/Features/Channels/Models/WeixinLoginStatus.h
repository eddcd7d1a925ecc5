#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The phase of a Weixin login as the add-channel sheet shows it.
namespace WeixinLoginPhases {
Q_NAMESPACE
QML_NAMED_ELEMENT(WeixinLoginPhase)

enum class WeixinLoginPhase { Idle, WaitingScan, Success, Failed };
Q_ENUM_NS(WeixinLoginPhase)

} // namespace WeixinLoginPhases

using WeixinLoginPhase = WeixinLoginPhases::WeixinLoginPhase;

// A phase, and for a failure the text shown to the user.
struct WeixinLoginStatus
{
    WeixinLoginPhase phase = WeixinLoginPhase::Idle;
    QString message;

    static WeixinLoginStatus idle() { return {}; }
    static WeixinLoginStatus waitingScan() { return {WeixinLoginPhase::WaitingScan, {}}; }
    static WeixinLoginStatus success() { return {WeixinLoginPhase::Success, {}}; }
    static WeixinLoginStatus failed(const QString &message) { return {WeixinLoginPhase::Failed, message}; }

    bool operator==(const WeixinLoginStatus &) const = default;
};
