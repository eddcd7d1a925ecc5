/*
 * An error value that outside code creates through the named factories, because the constructor is
 * private. This keeps kind and message consistent: only CommandFailed carries a message, and the
 * other two leave it empty.
 */
#pragma once

#include <QString>

// A failed operation of OrvaneService.
class ServiceError
{
public:
    enum class Kind { CommandFailed, NotInstalled, Timeout };

    static ServiceError commandFailed(const QString &message) { return {Kind::CommandFailed, message}; }
    static ServiceError notInstalled() { return {Kind::NotInstalled, {}}; }
    static ServiceError timeout() { return {Kind::Timeout, {}}; }

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    QString localizedDescription() const;

    bool operator==(const ServiceError &) const = default;

private:
    ServiceError(Kind kind, const QString &message) : m_kind(kind), m_message(message) { }

    Kind m_kind;
    QString m_message;
};
