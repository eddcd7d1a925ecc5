import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem

// The pill action button of catalog detail panels. The caller moves it
// between states; only the normal state reacts to clicks.
Button {
    id: root

    property string title
    property string loadingTitle
    property string completedTitle
    property string systemImage
    property string completedSystemImage
    property int tone: CatalogActionButtonStyle.Install
    property int buttonState: CatalogActionButtonStyle.Normal

    readonly property bool isDisabled: CatalogActionButtonStyle.isDisabled(buttonState)
    readonly property string shownTitle: buttonState === CatalogActionButtonStyle.Completed ? completedTitle
                                         : buttonState === CatalogActionButtonStyle.Loading ? loadingTitle : title
    readonly property string shownImage: buttonState === CatalogActionButtonStyle.Completed ? completedSystemImage
                                         : buttonState === CatalogActionButtonStyle.Loading ? "" : systemImage
    readonly property color foreground: CatalogActionButtonStyle.foregroundColor(tone, AppAppearance.isDark)

    implicitWidth: 100
    implicitHeight: Units.controlHeightM
    enabled: !isDisabled
    opacity: CatalogActionButtonStyle.opacity(buttonState)
    padding: 0
    font.pixelSize: Units.fontBody
    font.weight: Font.Medium
    focusPolicy: Qt.TabFocus
    Accessible.name: root.shownTitle
    Accessible.onPressAction: root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    FocusRing { shown: root.visualFocus; radius: height / 2 + Units.focusRingGap }

    contentItem: Item {
        Row {
            anchors.centerIn: parent
            spacing: Units.spacingXS + Units.spacingXXS

            BusyIndicator {
                visible: root.buttonState === CatalogActionButtonStyle.Loading
                running: visible
                width: Units.iconS
                height: Units.iconS
                anchors.verticalCenter: parent.verticalCenter
            }
            SymbolIcon {
                visible: root.shownImage !== ""
                name: root.shownImage
                color: root.foreground
                width: 13
                height: 13
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: root.shownTitle
                font: root.font
                color: root.foreground
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    background: Rectangle {
        radius: height / 2
        color: CatalogActionButtonStyle.backgroundColor(root.tone, AppAppearance.isDark, root.down)
        border.width: CatalogActionButtonStyle.borderWidth(root.tone)
        border.color: CatalogActionButtonStyle.borderColor(root.tone, AppAppearance.isDark, root.down)

        Behavior on color { ColorAnimation { duration: Units.durationFast; easing.type: Easing.InOutQuad } }
        Behavior on border.color { ColorAnimation { duration: Units.durationFast; easing.type: Easing.InOutQuad } }
    }
}
