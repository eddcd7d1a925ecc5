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
    // Takes the keyboard while open; Esc closes it and hands the keyboard back.
    property Item returnFocusTo: null
    onVisibleChanged: {
        if (visible) {
            returnFocusTo = root.Window.activeFocusItem
            list.forceActiveFocus()
        } else if (returnFocusTo) {
            if (root.Window.activeFocusItem === list || !root.Window.activeFocusItem)
                returnFocusTo.forceActiveFocus()
            returnFocusTo = null
        }
    }
    Keys.onEscapePressed: root.composer.showComposerSelector = false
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
        // The arrows move along the models, Return picks the one they are on.
        keyNavigationEnabled: true
        Keys.onReturnPressed: list.pickCurrent()
        Keys.onEnterPressed: list.pickCurrent()
        // The model row the arrows are on; empty on a group header.
        property string currentKey: ""
        function pickCurrent() {
            if (list.currentKey !== "")
                root.composer.selectModel(list.currentKey)
        }

        delegate: DelegateChooser {
            role: "kind"
            DelegateChoice {
                roleValue: ComposerRowKind.ModelHeader
                Item {
                    id: groupHeader
                    required property string title
                    required property string badge
                    required property int count
                    readonly property bool isCurrent: ListView.isCurrentItem
                    onIsCurrentChanged: if (isCurrent) list.currentKey = ""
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
                    readonly property bool isCurrent: ListView.isCurrentItem
                    onIsCurrentChanged: if (isCurrent) list.currentKey = rowKey
                    width: ListView.view ? ListView.view.width : 0
                    height: Units.controlHeightL + Units.spacingS
                    radius: Units.radiusL
                    color: isSelected ? Qt.alpha(AppAppearance.primaryColor, 0.12)
                                      : (rowPointer.hovered ? AppAppearance.hoverBackgroundColor : "transparent")
                    Accessible.role: Accessible.ListItem
                    Accessible.name: modelRow.title
                    Accessible.selectable: true
                    Accessible.selected: modelRow.isSelected
                    Accessible.onPressAction: root.composer.selectModel(modelRow.rowKey)
                    FocusRing { inside: true; shown: modelRow.isCurrent && list.activeFocus; radius: Units.radiusL }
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
