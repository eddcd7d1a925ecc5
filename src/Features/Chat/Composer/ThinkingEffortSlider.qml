pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Chat

// The effort slider's popover content: one equal segment per offered effort;
// dragging or tapping picks the effort under the pointer at once.
Column {
    id: root

    required property ChatComposerViewModel composer
    required property string current
    readonly property int currentIndex: composer.offeredEffortIndex(current)
    readonly property int count: composer.offeredEffortCount
    readonly property int thumbSize: 20
    property real dragX: -1

    signal picked(string effort)

    spacing: Units.spacingS + Units.spacingXXS

    Row {
        spacing: Units.spacingXS + Units.spacingXXS
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: Units.fontSmall
            height: Units.fontSmall
            name: "brain.head.profile"
            color: AppAppearance.secondaryLabelColor
        }
        Label {
            text: I18n.t("composer.effort.tooltip")
            font.pixelSize: Units.fontBody
            font.weight: Font.DemiBold
            color: AppAppearance.labelColor
        }
    }

    Item {
        id: slider
        objectName: "effortSlider"
        width: root.width
        height: root.thumbSize
        readonly property real thumbX: root.dragX >= 0 ? root.dragX
                                                       : root.composer.effortSegmentCentre(root.currentIndex, width, root.count)

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: Units.spacingXS
            radius: height / 2
            color: Qt.alpha(AppAppearance.primaryColor, 0.12)
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(Units.spacingXS, slider.thumbX)
            height: Units.spacingXS
            radius: height / 2
            color: AppAppearance.accentColor
        }
        Repeater {
            model: root.count
            delegate: Rectangle {
                required property int index
                x: root.composer.effortSegmentCentre(index, slider.width, root.count) - width / 2
                y: (slider.height - height) / 2
                width: 5
                height: 5
                radius: 2.5
                color: index <= Math.max(root.currentIndex, 0) ? AppAppearance.accentColor : Qt.alpha(AppAppearance.primaryColor, 0.28)
            }
        }
        Rectangle {
            x: slider.thumbX - width / 2
            anchors.verticalCenter: parent.verticalCenter
            width: root.thumbSize
            height: root.thumbSize
            radius: width / 2
            color: AppAppearance.fixedWhite(1)
            border.color: AppAppearance.accentColor
            border.width: 2.5
            Behavior on x {
                enabled: root.dragX < 0
                SpringAnimation { spring: 4; damping: 0.4 }
            }
        }
        MouseArea {
            anchors.fill: parent
            function track(x) {
                root.dragX = root.composer.effortThumbCentre(x, slider.width, root.thumbSize)
                const index = root.composer.effortSegmentAt(x, slider.width, root.count)
                const effort = root.composer.offeredEffortAt(index)
                if (index >= 0 && effort !== root.current)
                    root.picked(effort)
            }
            onPressed: mouse => track(mouse.x)
            onPositionChanged: mouse => track(mouse.x)
            onReleased: root.dragX = -1
            onCanceled: root.dragX = -1
        }
    }

    Row {
        width: root.width
        Repeater {
            model: root.count
            delegate: Label {
                required property int index
                readonly property string effort: root.composer.offeredEffortAt(index)
                width: root.width / root.count
                horizontalAlignment: Text.AlignHCenter
                text: I18n.t("composer.effort." + effort)
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 7
                font.pixelSize: Units.iconXS
                font.weight: effort === root.current ? Font.DemiBold : Font.Normal
                color: effort === root.current ? AppAppearance.labelColor : AppAppearance.secondaryLabelColor
            }
        }
    }

    Label {
        width: root.width
        wrapMode: Text.Wrap
        text: I18n.t("composer.effort.desc." + root.current, I18n.t("composer.effort." + root.current))
        font.pixelSize: Units.fontCaption
        color: AppAppearance.secondaryLabelColor
    }
}
