import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Collab
import Zorvath.Localization

// The phase of an earlier collaboration as a coloured word.
CollabBadge {
    id: root

    required property int phase

    text: root.phase === CollabPhase.Executing ? I18n.t("collab.phase.runningPlain")
        : root.phase === CollabPhase.Verifying ? I18n.t("collab.phase.verifyingPlain")
        : root.phase === CollabPhase.Summarizing ? I18n.t("collab.phase.summarizingPlain")
        : root.phase === CollabPhase.Completed ? I18n.t("collab.phase.done")
        : I18n.t("collab.phase.preparing")
    tint: root.phase === CollabPhase.Executing ? AppAppearance.infoColor
        : root.phase === CollabPhase.Verifying ? AppAppearance.warningColor
        : root.phase === CollabPhase.Summarizing ? AppAppearance.purpleColor
        : root.phase === CollabPhase.Completed ? AppAppearance.successColor
        : AppAppearance.secondaryLabelColor
    fillOpacity: 0.15
    bold: true
}
