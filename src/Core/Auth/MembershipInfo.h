/*
 * Holds the plan's level, expiry, models and limits as a value for C++ and QML. The level and the
 * expiry pass through getters, because QML gets text and a plain date instead of the enum and the
 * optional.
 */
#pragma once

#include "Core/Auth/MembershipLevel.h"

#include <QDateTime>
#include <QMetaType>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The account's plan as the profile answer carries it.
struct MembershipInfo
{
    Q_GADGET
    QML_VALUE_TYPE(membershipInfo)
    Q_PROPERTY(QString level READ levelText CONSTANT)
    Q_PROPERTY(QDateTime expiresAt READ expiresAtOrInvalid CONSTANT)
    Q_PROPERTY(QStringList models MEMBER models CONSTANT)
    Q_PROPERTY(double maxBudget MEMBER maxBudget CONSTANT)
    Q_PROPERTY(qint64 rpmLimit MEMBER rpmLimit CONSTANT)
    Q_PROPERTY(qint64 maxKeys MEMBER maxKeys CONSTANT)

public:
    MembershipLevel level = MembershipLevel::Free;
    std::optional<QDateTime> expiresAt;
    QStringList models;
    double maxBudget = 0;
    qint64 rpmLimit = 0;
    qint64 maxKeys = 0;

    QString levelText() const { return membershipLevelRawValue(level); }
    // A plan without an expiry yields an invalid date, so callers must test validity before
    // showing it.
    QDateTime expiresAtOrInvalid() const { return expiresAt.value_or(QDateTime()); }

    bool operator==(const MembershipInfo &other) const = default;
};

Q_DECLARE_METATYPE(MembershipInfo)
