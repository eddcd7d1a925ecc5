#pragma once

#include "Features/Collab/Models/CollabPhase.h"

#include <QDateTime>
#include <QString>

struct CollabSession;

// How the panel names a collaboration in its history menu and rows.
class CollabSessionLabel
{
public:
    static constexpr qsizetype descriptionLength = 20;

    // "[current] 03/14 09:05 <first 20 characters>... [running]".
    static QString sessionMenuLabel(const CollabSession &session, bool isCurrent);
    // "MM/dd HH:mm" in the machine's time zone.
    static QString createdText(const QDateTime &createdAt);
    static QString phaseTag(CollabPhase phase);
};
