import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem

// The button of the settings, status and job pages: bordered (a quiet fill,
// the text in the tint when one is given) or prominent (filled with the
// tint), with an optional leading symbol. A prominent button that cannot be
// pressed loses its fill, so it never reads as the action to take.
Button {
    id: root

    property string iconName: ""
    property bool prominent: false
    property bool small: false
    property color tint: AppAppearance.accentColor
    property bool tinted: false
    property real minimumContentWidth: 0
    // A small spinner in the symbol's place while the action runs.
    property bool busy: false
    property int labelSize: root.small ? Units.fontSmall : Units.fontBody

    readonly property bool filled: root.prominent && root.enabled
    readonly property color foreground: root.filled ? AppAppearance.onAccentColor
                                                    : root.tinted ? root.tint : AppAppearance.labelColor

    implicitHeight: root.small ? Units.controlHeightS : Units.controlHeightM
    leftPadding: root.small ? Units.spacingS : Units.spacingM
    rightPadding: root.small ? Units.spacingS : Units.spacingM
    topPadding: 0
    bottomPadding: 0
    opacity: root.enabled ? 1 : 0.45
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.onPressAction: root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    FocusRing { shown: root.visualFocus; radius: Units.radiusM }

    contentItem: Item {
        implicitWidth: Math.max(root.minimumContentWidth, children[0].implicitWidth)
        implicitHeight: children[0].implicitHeight
        RowLayout {
            anchors.centerIn: parent
            spacing: Units.spacingXS
            FileLoader {
                objectName: "busySpinner"
                visible: root.busy
                file: Qt.resolvedUrl("SettingsButtonSpinner.qml")
                isWanted: root.busy
                keepsItem: true
                Layout.preferredWidth: root.small ? Units.iconXS + 2 : Units.iconS
                Layout.preferredHeight: Layout.preferredWidth
            }
            SymbolIcon {
                visible: !root.busy && root.iconName.length > 0
                Layout.preferredWidth: root.small ? Units.iconXS + 2 : Units.iconS
                Layout.preferredHeight: Layout.preferredWidth
                name: root.iconName
                color: root.foreground
            }
            Text {
                visible: root.text.length > 0
                text: root.text
                font.pixelSize: root.labelSize
                font.weight: Font.Medium
                color: root.foreground
                elide: Text.ElideRight
            }
        }
    }

    background: Rectangle {
        radius: Units.radiusM - 2
        color: root.filled ? Qt.darker(root.tint, root.down ? 1.2 : root.hovered ? 1.08 : 1)
                              : root.tinted ? Qt.alpha(root.tint, root.down ? 0.24 : root.hovered ? 0.18 : 0.12)
                                            : root.down ? AppAppearance.selectionBackgroundColor
                                                        : root.hovered ? AppAppearance.hoverBackgroundColor
                                                                       : AppAppearance.controlFillColor
        border.width: root.filled || root.tinted ? 0 : 1
        border.color: AppAppearance.separatorColor
    }
}
