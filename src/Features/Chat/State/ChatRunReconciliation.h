#pragma once

#include "Core/Gateway/GatewayChatRecoverySnapshot.h"
#include "Core/Gateway/GatewayChatRunStatusSnapshot.h"
#include "Features/Chat/Models/ChatRunTerminalOutcome.h"

#include <optional>

// One probe of the gateway about a run: its status and what to make of it.
struct ChatRunReconciliationObservation
{
    GatewayChatRunStatusSnapshot status;
    GatewayChatRecoveryDecision decision;
};

// What the reconciliation probe loop concluded.
struct ChatRunReconciliationResult
{
    enum class Kind {
        finish,        // end the run with `outcome`
        awaitingRetry, // parked in connectionLost or recoveryUnavailable until the user retries
        noAction,      // the run is gone, ended or rebound, or the loop was cancelled
    };

    Kind kind = Kind::noAction;
    std::optional<ChatRunTerminalOutcome> outcome;

    static ChatRunReconciliationResult finish(const ChatRunTerminalOutcome &outcome) { return {Kind::finish, outcome}; }
    static ChatRunReconciliationResult awaitingRetry() { return {Kind::awaitingRetry, std::nullopt}; }
    static ChatRunReconciliationResult noAction() { return {Kind::noAction, std::nullopt}; }

    friend bool operator==(const ChatRunReconciliationResult &, const ChatRunReconciliationResult &) = default;
};
