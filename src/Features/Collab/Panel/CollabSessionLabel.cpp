/*
 * Builds the text for one collaboration in the history menu: an optional current marker, the
 * creation time, the shortened task description and a phase tag, separated by single spaces.
 */
#include "Features/Collab/Panel/CollabSessionLabel.h"

#include "Features/Collab/Models/CollabSession.h"
#include "Localization/I18n.h"

QString CollabSessionLabel::sessionMenuLabel(const CollabSession &session, bool isCurrent)
{
    QString label = isCurrent ? I18n::t(QStringLiteral("collab.menu.current")) + u' ' : QString();
    label += createdText(session.createdAt) + u' ';
    // Lengths count UTF-16 units: a description of 20 stays whole, one of 21 keeps its first 20
    // and gains "...".
    label += session.taskDescription.left(descriptionLength);
    if (session.taskDescription.size() > descriptionLength)
        label += QStringLiteral("...");
    return label + u' ' + phaseTag(session.phase);
}

QString CollabSessionLabel::createdText(const QDateTime &createdAt)
{
    return I18n::currentLocale().toString(createdAt.toLocalTime(), QStringLiteral("MM/dd HH:mm"));
}

QString CollabSessionLabel::phaseTag(CollabPhase phase)
{
    switch (phase) {
    case CollabPhase::Executing:
        return I18n::t(QStringLiteral("collab.menu.tag.running"));
    case CollabPhase::Verifying:
        return I18n::t(QStringLiteral("collab.menu.tag.verify"));
    case CollabPhase::Summarizing:
        return I18n::t(QStringLiteral("collab.menu.tag.summary"));
    case CollabPhase::Completed:
        return I18n::t(QStringLiteral("collab.menu.tag.done"));
    case CollabPhase::Clarifying:
    case CollabPhase::Researching:
    case CollabPhase::Decomposing:
    case CollabPhase::AwaitingApproval:
        break;
    }
    // The four phases before execution share this one tag, so the menu doesn't tell Clarifying
    // from AwaitingApproval.
    return I18n::t(QStringLiteral("collab.menu.tag.prep"));
}
