/*
 * A value type that pairs an error kind with its text, built through factories so that only the
 * kinds needing a message or command name receive one. Equality compares both parts, so two
 * ExecutionFailed errors with different messages are not equal.
 */
#pragma once

#include <QString>

// A failed process run of CommandExecutor.
class CommandError
{
public:
    enum class Kind { ExecutionFailed, CommandNotFound, PermissionDenied, Timeout };

    static CommandError executionFailed(const QString &message) { return {Kind::ExecutionFailed, message}; }
    static CommandError commandNotFound(const QString &command) { return {Kind::CommandNotFound, command}; }
    static CommandError permissionDenied() { return {Kind::PermissionDenied, {}}; }
    static CommandError timeout() { return {Kind::Timeout, {}}; }

    Kind kind() const { return m_kind; }
    QString payload() const { return m_payload; }
    QString localizedDescription() const;

    bool operator==(const CommandError &) const = default;

private:
    CommandError(Kind kind, const QString &payload) : m_kind(kind), m_payload(payload) { }

    Kind m_kind;
    QString m_payload;
};
