import QtQuick
import Zorvath.Features.Skills

// An installed skill with its ready or missing mark; removal is on its card.
SkillListRowFrame {
    id: root

    required property int control

    objectName: "installedSkillListRow"

    InstalledStatusMark {
        isReady: root.control === SkillContentRow.ReadyMark
    }
}
