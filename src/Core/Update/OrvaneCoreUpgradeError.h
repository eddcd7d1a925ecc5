/*
 * Gives the upgrade steps one error type and a matching std::expected alias, so a step returns
 * either its value or the reason it stopped. The constructor is private, so new errors come from
 * the named factories, which pair each kind with its payload. Errors can be compared by value.
 */
#pragma once

#include <QString>
#include <expected>
#include <optional>

// Why a core upgrade step stopped. `External` carries the description of an
// error raised below the upgrade (the process runner, the file system, the
// Node installer, the manifest decoder) unchanged.
class OrvaneCoreUpgradeError
{
public:
    // The kind decides what the payload holds: a bundle name, an expected version, a path, or a
    // finished message for the last three.
    enum class Kind {
        BundleNotFound,
        StagedCoreVerificationFailed,
        InstallDirectoryMissing,
        CommandFailed,
        NodeRequirementUnsatisfiable,
        External,
    };

    static OrvaneCoreUpgradeError bundleNotFound(const QString &name) { return {Kind::BundleNotFound, name}; }
    static OrvaneCoreUpgradeError stagedCoreVerificationFailed(const QString &expected,
                                                               const std::optional<QString> &actual)
    {
        // The constructor takes no actual version, so it is added afterwards; it stays empty when
        // none could be read.
        OrvaneCoreUpgradeError error{Kind::StagedCoreVerificationFailed, expected};
        error.m_actual = actual;
        return error;
    }
    static OrvaneCoreUpgradeError installDirectoryMissing(const QString &path)
    {
        return {Kind::InstallDirectoryMissing, path};
    }
    static OrvaneCoreUpgradeError commandFailed(const QString &message) { return {Kind::CommandFailed, message}; }
    static OrvaneCoreUpgradeError nodeRequirementUnsatisfiable(const QString &message)
    {
        return {Kind::NodeRequirementUnsatisfiable, message};
    }
    static OrvaneCoreUpgradeError external(const QString &description) { return {Kind::External, description}; }

    Kind kind() const { return m_kind; }
    QString payload() const { return m_payload; }
    std::optional<QString> actualVersion() const { return m_actual; }
    QString localizedDescription() const;

    bool operator==(const OrvaneCoreUpgradeError &) const = default;

private:
    OrvaneCoreUpgradeError(Kind kind, const QString &payload) : m_kind(kind), m_payload(payload) { }

    Kind m_kind;
    QString m_payload;
    std::optional<QString> m_actual;
};

// A step without a value uses `void` for T and returns `{}` on success.
template<typename T>
using OrvaneCoreUpgradeResult = std::expected<T, OrvaneCoreUpgradeError>;
