#pragma once

#include "Platform/PhaseLog.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QString>

// The chat's logs, shared by the files the chat's classes are split over.
inline const PhaseLog &chatLog()
{
    static const PhaseLog log("Chat");
    return log;
}

inline const QLoggingCategory &turnLog()
{
    return PhaseLog::categoryFor("Chat");
}

// Milliseconds since `since` with one decimal, for the log's elapsed field.
inline QString elapsedText(const QElapsedTimer &since)
{
    return QString::number(since.isValid() ? double(since.nsecsElapsed()) / 1e6 : 0.0, 'f', 1);
}
