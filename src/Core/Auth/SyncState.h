/*
 * A small value type for C++ and QML without setters: a particular state comes from one of the
 * static factories, because the constructor taking a kind is private, and default construction
 * gives Idle.
 */
#pragma once

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

// State of the profile sync: idle, syncing, synced, or error with a message.
class SyncState
{
    Q_GADGET
    QML_VALUE_TYPE(syncState)
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)

public:
    enum class Kind { Idle, Syncing, Synced, Error };
    Q_ENUM(Kind)

    SyncState() = default;

    static SyncState idle() { return SyncState(Kind::Idle); }
    static SyncState syncing() { return SyncState(Kind::Syncing); }
    static SyncState synced() { return SyncState(Kind::Synced); }
    static SyncState error(const QString &message) { return SyncState(Kind::Error, message); }

    Kind kind() const { return m_kind; }
    // Text is handed out for Error alone, so readers get an empty string in the other three
    // states.
    QString message() const { return m_kind == Kind::Error ? m_message : QString(); }

    bool operator==(const SyncState &other) const = default;

private:
    explicit SyncState(Kind kind, const QString &message = {}) : m_kind(kind), m_message(message) {}

    Kind m_kind = Kind::Idle;
    QString m_message;
};

namespace SyncStateForeign {
// QML value type names start in lower case, so the enum is registered again under an upper-case
// name, which lets QML write SyncState.Error.
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(SyncState)
QML_NAMED_ELEMENT(SyncState)
} // namespace SyncStateForeign

Q_DECLARE_METATYPE(SyncState)
