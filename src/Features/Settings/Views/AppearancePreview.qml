import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization

// A small still drawing of the main window in the chosen mode and accent.
// "System" follows the desktop's colour scheme live.
Rectangle {
    id: root

    required property string modeLabel
    required property bool isDarkLook
    required property color accentColor
    required property string accentLabel

    readonly property color textColor: root.isDarkLook ? AppAppearance.fixedWhite(0.92) : AppAppearance.fixedBlack(0.82)

    function faded(opacity: real): color {
        return Qt.alpha(root.textColor, root.textColor.a * opacity)
    }

    objectName: "appearancePreview"
    implicitHeight: 150
    radius: Units.radiusM
    clip: true
    color: root.isDarkLook ? Qt.rgba(0.13, 0.14, 0.14, 1) : Qt.rgba(0.96, 0.95, 0.92, 1)
    border.width: 1
    border.color: root.isDarkLook ? AppAppearance.fixedWhite(0.12) : AppAppearance.fixedBlack(0.08)

    RowLayout {
        anchors.fill: parent
        anchors.margins: 1
        spacing: 0

        Rectangle {
            Layout.preferredWidth: 154
            Layout.fillHeight: true
            color: root.isDarkLook ? AppAppearance.fixedWhite(0.06) : AppAppearance.fixedWhite(0.62)

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: Units.spacingM
                spacing: 10

                RowLayout {
                    spacing: 6
                    Rectangle { width: 8; height: 8; radius: 4; color: root.accentColor }
                    Text {
                        text: qsTr("Zorvath")
                        font.pixelSize: Units.fontCaption
                        font.weight: Font.DemiBold
                        color: root.textColor
                    }
                }
                PreviewSidebarRow {
                    icon: "wand.and.sparkles"
                    title: I18n.t("Skills", "Skills")
                    foreground: root.textColor
                    fill: Qt.alpha(root.accentColor, root.isDarkLook ? 0.28 : 0.16)
                }
                PreviewSidebarRow {
                    icon: "powerplug.portrait"
                    title: I18n.t("Plugins", "Plugins")
                    foreground: root.faded(0.62)
                    fill: "transparent"
                }
                PreviewSidebarRow {
                    icon: "gearshape"
                    title: I18n.t("Settings", "Settings")
                    foreground: root.faded(0.62)
                    fill: "transparent"
                }
                Item { Layout.fillHeight: true }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: Units.spacingM
            spacing: 10

            RowLayout {
                Layout.fillWidth: true
                ColumnLayout {
                    spacing: Units.spacingXS
                    Text {
                        objectName: "previewModeName"
                        text: root.modeLabel
                        font.pixelSize: Units.fontBody
                        font.weight: Font.DemiBold
                        color: root.textColor
                    }
                    Text {
                        text: I18n.format("Accent %@", "Accent %@", [root.accentLabel])
                        font.pixelSize: Units.fontCaption
                        color: root.faded(0.58)
                    }
                }
                Item { Layout.fillWidth: true }
                Rectangle {
                    implicitWidth: pill.implicitWidth + 18
                    implicitHeight: pill.implicitHeight + 10
                    radius: height / 2
                    color: Qt.alpha(root.accentColor, root.isDarkLook ? 0.18 : 0.12)
                    Text {
                        id: pill
                        anchors.centerIn: parent
                        text: qsTr("Aa")
                        font.pixelSize: Units.fontSmall
                        font.weight: Font.DemiBold
                        color: root.accentColor
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: bars.implicitHeight + 24
                radius: Units.radiusM
                color: root.isDarkLook ? AppAppearance.fixedWhite(0.09) : AppAppearance.fixedWhite(0.86)
                clip: true
                ColumnLayout {
                    id: bars
                    x: Units.spacingM
                    y: Units.spacingM
                    spacing: 6
                    Rectangle { implicitWidth: 124; implicitHeight: 6; radius: 2; color: root.faded(0.58) }
                    Rectangle { implicitWidth: 190; implicitHeight: 6; radius: 2; color: root.faded(0.26) }
                    Rectangle { implicitWidth: 152; implicitHeight: 6; radius: 2; color: root.faded(0.18) }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Units.spacingS
                Rectangle { Layout.fillWidth: true; implicitHeight: 18; radius: Units.radiusS; color: Qt.alpha(root.accentColor, 0.82) }
                Rectangle {
                    Layout.fillWidth: true; implicitHeight: 18; radius: Units.radiusS
                    color: AppAppearance.fixedBlack(root.isDarkLook ? 0.22 : 0.055)
                }
                Rectangle {
                    Layout.fillWidth: true; implicitHeight: 18; radius: Units.radiusS
                    color: AppAppearance.fixedBlack(root.isDarkLook ? 0.22 : 0.055)
                }
            }
        }
    }

    // The active row has the accent's fill; the others are fainter and bare.
    component PreviewSidebarRow: Rectangle {
        id: row
        required property string icon
        required property string title
        required property color foreground
        required property color fill
        Layout.fillWidth: true
        implicitHeight: rowContent.implicitHeight + 12
        radius: 6
        color: row.fill
        RowLayout {
            id: rowContent
            anchors.fill: parent
            anchors.leftMargin: Units.spacingS
            anchors.rightMargin: Units.spacingS
            spacing: 7
            SymbolIcon {
                Layout.preferredWidth: 12
                Layout.preferredHeight: 10
                name: row.icon
                color: row.foreground
            }
            Text {
                Layout.fillWidth: true
                text: row.title
                font.pixelSize: Units.fontCaption
                font.weight: Font.Medium
                color: row.foreground
                elide: Text.ElideRight
            }
        }
    }
}
