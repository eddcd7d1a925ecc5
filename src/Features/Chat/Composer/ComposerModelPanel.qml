pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Qt.labs.qmlmodels
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Chat

// The models offered to the composer, grouped by provider; picking one makes
// it the model of the next turns and closes the panel.
Rectangle {
    id: root

    required property ChatComposerViewModel composer

    visible: composer.showComposerSelector
    width: 300
    height: Math.min(420, header.height + list.contentHeight + Units.spacingL)
    radius: Units.radiusXL + Units.spacingXS
    color: AppAppearance.windowBackgroundColor
    border.color: AppAppearance.separatorColor
    border.width: 1

    Label {
        id: header
        x: Units.spacingL + Units.spacingXXS
        y: Units.spacingL
        text: I18n.t("dashboard.model.label")
        font.pixelSize: Units.fontBodyLarge
        color: AppAppearance.secondaryLabelColor
        height: implicitHeight + Units.spacingS
    }

    ListView {
        id: list
        objectName: "modelList"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Units.spacingS
        anchors.topMargin: 0
        clip: true
        spacing: Units.spacingXS + Units.spacingXXS
        boundsBehavior: Flickable.StopAtBounds
        model: root.composer.modelRows
        ScrollBar.vertical: ScrollBar {}

        delegate: DelegateChooser {
            role: "kind"
            DelegateChoice {
                roleValue: ComposerRowKind.ModelHeader
                Item {
                    id: groupHeader
                    required property string title
                    required property string badge
                    required property int count
                    width: ListView.view ? ListView.view.width : 0
                    height: Units.controlHeightS + Units.spacingS
                    Rectangle {
                        anchors.top: parent.top
                        anchors.topMargin: Units.spacingXS
                        width: parent.width
                        height: 1
                        color: AppAppearance.separatorColor
                    }
                    Row {
                        anchors.left: parent.left
                        anchors.leftMargin: Units.spacingM
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: Units.spacingXS
                        spacing: Units.spacingXS + Units.spacingXXS
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: Units.iconXS
                            height: Units.iconXS
                            name: groupHeader.badge === "quorvex" ? "globe" : "line.3.horizontal.decrease"
                            color: AppAppearance.secondaryLabelColor
                        }
                        Label {
                            text: groupHeader.title.toUpperCase()
                            font.pixelSize: Units.fontCaption
                            font.weight: Font.DemiBold
                            color: AppAppearance.secondaryLabelColor
                        }
                    }
                    Label {
                        anchors.right: parent.right
                        anchors.rightMargin: Units.spacingM
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: Units.spacingXS
                        text: groupHeader.count
                        font.pixelSize: Units.iconXS
                        font.weight: Font.Medium
                        color: AppAppearance.tertiaryLabelColor
                    }
                }
            }
            DelegateChoice {
                roleValue: ComposerRowKind.Model
                Rectangle {
                    id: modelRow
                    required property string rowKey
                    required property string title
                    required property bool isSelected
                    width: ListView.view ? ListView.view.width : 0
                    height: Units.controlHeightL + Units.spacingS
                    radius: Units.radiusL
                    color: isSelected ? Qt.alpha(AppAppearance.primaryColor, 0.12)
                                      : (rowPointer.hovered ? AppAppearance.hoverBackgroundColor : "transparent")
                    Label {
                        anchors.left: parent.left
                        anchors.leftMargin: Units.spacingM + Units.spacingXXS
                        anchors.right: check.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelRow.title
                        elide: Text.ElideRight
                        font.pixelSize: Units.fontHeadline
                        font.weight: modelRow.isSelected ? Font.DemiBold : Font.Normal
                        color: AppAppearance.labelColor
                    }
                    SymbolIcon {
                        id: check
                        visible: modelRow.isSelected
                        anchors.right: parent.right
                        anchors.rightMargin: Units.spacingM + Units.spacingXXS
                        anchors.verticalCenter: parent.verticalCenter
                        width: Units.fontHeadline
                        height: Units.fontHeadline
                        name: "checkmark"
                        color: AppAppearance.secondaryLabelColor
                    }
                    HoverHandler { id: rowPointer; cursorShape: Qt.PointingHandCursor }
                    TapHandler { onTapped: root.composer.selectModel(modelRow.rowKey) }
                }
            }
        }
    }
}
