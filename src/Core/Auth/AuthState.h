#pragma once

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The sign-in state the login gate and the menus render. A case plus, for
// three of the cases, one text payload; equal when case and payload match.
class AuthState
{
    Q_GADGET
    QML_VALUE_TYPE(authState)
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(QString deviceCode READ deviceCode CONSTANT)
    Q_PROPERTY(QString nickname READ nickname CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)

public:
    enum class Kind { Checking, NotLoggedIn, Polling, LoggedIn, Error, Timeout };
    Q_ENUM(Kind)

    AuthState() = default;

    static AuthState checking() { return AuthState(Kind::Checking); }
    static AuthState notLoggedIn() { return AuthState(Kind::NotLoggedIn); }
    static AuthState polling(const QString &deviceCode) { return AuthState(Kind::Polling, deviceCode); }
    static AuthState loggedIn(const QString &nickname) { return AuthState(Kind::LoggedIn, nickname); }
    static AuthState error(const QString &message) { return AuthState(Kind::Error, message); }
    static AuthState timeout() { return AuthState(Kind::Timeout); }

    Kind kind() const { return m_kind; }
    QString deviceCode() const { return m_kind == Kind::Polling ? m_payload : QString(); }
    QString nickname() const { return m_kind == Kind::LoggedIn ? m_payload : QString(); }
    QString message() const { return m_kind == Kind::Error ? m_payload : QString(); }

    bool operator==(const AuthState &other) const = default;

private:
    explicit AuthState(Kind kind, const QString &payload = {}) : m_kind(kind), m_payload(payload) {}

    Kind m_kind = Kind::Checking;
    QString m_payload;
};

// Makes the cases reachable from QML as AuthState.Polling and so on.
namespace AuthStateForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(AuthState)
QML_NAMED_ELEMENT(AuthState)
} // namespace AuthStateForeign

Q_DECLARE_METATYPE(AuthState)
