/*
 * Describes the state of an upgrade check as a kind plus one string, built through a factory for
 * each kind so that the two match. It holds no transition rules; whoever sets the phase decides
 * the order.
 */
#pragma once

#include <QString>

// Where the core upgrade check stands; the payload is a version or a message.
struct OrvaneCoreUpgradePhase
{
    enum class Kind { Idle, Checking, UpToDate, Upgrading, Upgraded, Failed, RolledBack };

    // A default-constructed phase equals idle(), and comparison includes the payload, so two
    // failures with different messages differ.
    Kind kind = Kind::Idle;
    QString payload;

    static OrvaneCoreUpgradePhase idle() { return {Kind::Idle, {}}; }
    static OrvaneCoreUpgradePhase checking() { return {Kind::Checking, {}}; }
    static OrvaneCoreUpgradePhase upToDate(const QString &version) { return {Kind::UpToDate, version}; }
    static OrvaneCoreUpgradePhase upgrading(const QString &target) { return {Kind::Upgrading, target}; }
    static OrvaneCoreUpgradePhase upgraded(const QString &target) { return {Kind::Upgraded, target}; }
    static OrvaneCoreUpgradePhase failed(const QString &message) { return {Kind::Failed, message}; }
    static OrvaneCoreUpgradePhase rolledBack(const QString &message) { return {Kind::RolledBack, message}; }

    bool operator==(const OrvaneCoreUpgradePhase &) const = default;
};
