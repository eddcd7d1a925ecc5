import QtQuick
import Zorvath.Features.Skills

// A catalog skill: its status mark once installed, else the install button.
SkillListRowFrame {
    id: root

    required property int control
    required property bool isInstalling

    signal installRequested()

    objectName: "catalogSkillListRow"

    InstalledStatusMark {
        visible: root.control !== SkillContentRow.Install
        isReady: root.control === SkillContentRow.ReadyMark
    }
    SkillInstallControl {
        visible: root.control === SkillContentRow.Install
        isInstalling: root.isInstalling
        rowHovered: root.hovered
        onClicked: root.installRequested()
    }
}
