pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Qt.labs.qmlmodels
import Zorvath.DesignSystem
import Zorvath.Features.WorkspaceTree
import Zorvath.Localization

// The scrolling tree of a workspace folder: folders open in place, files open
// in the editor, and each row's menu creates, renames, cuts, copies, pastes
// and deletes. Its panel decides the root, the filters and the empty state.
Item {
    id: root

    required property WorkspaceFileTree tree
    required property string emptySymbol
    required property string emptyText

    readonly property bool showsEmptyState: !root.tree.isSearchActive && !root.tree.hasEntries
    readonly property bool showsNoMatches: root.tree.isSearchActive && list.count === 0

    Component.onCompleted: root.tree.shown()

    function showMenu(path: string, isDirectory: bool) {
        menu.isWanted = true
        const made = menu.item as WorkspaceFileContextMenu
        made.show(path, isDirectory)
    }

    // Over the empty list rather than its header: Qt 6.4 cannot make a list's
    // header from a component of a file with bound components, and says so
    // at every resize.
    Item {
        x: list.leftMargin
        y: list.topMargin
        width: list.width - list.leftMargin - list.rightMargin
        WorkspaceTreeEmptyState {
            id: emptyState
            objectName: "workspaceTreeEmptyState"
            width: parent.width
            visible: root.showsEmptyState
            symbol: root.emptySymbol
            text: root.emptyText
        }
        Text {
            id: noMatches
            objectName: "workspaceTreeNoMatches"
            width: parent.width
            visible: root.showsNoMatches
            padding: Units.spacingM
            text: I18n.t("workspace.files.noMatches")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Units.fontCaption
            color: AppAppearance.secondaryLabelColor
        }
    }

    ListView {
        id: list
        objectName: "workspaceFileTreeList"
        anchors.fill: parent
        topMargin: Units.spacingS
        bottomMargin: Units.spacingS
        leftMargin: Units.spacingXS
        rightMargin: Units.spacingXS
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.tree.rows
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        delegate: DelegateChooser {
            role: "kind"
            DelegateChoice {
                roleValue: WorkspaceFileTreeModel.RowKind.Entry
                Item {
                    id: entry
                    required property string name
                    required property string path
                    required property bool isDirectory
                    required property int depth
                    required property bool isExpanded
                    required property bool isSelected
                    required property bool isDirty
                    required property string relativePath
                    required property string iconName

                    objectName: "workspaceFileRow-" + entry.name
                    width: list.width - list.leftMargin - list.rightMargin
                    implicitHeight: row.implicitHeight
                    // A tree item for the keyboard and screen readers: Return
                    // opens it as a click does, the arrows move along the tree.
                    activeFocusOnTab: true
                    Accessible.role: Accessible.TreeItem
                    Accessible.name: entry.name
                    Accessible.description: entry.relativePath
                    Accessible.selectable: true
                    Accessible.selected: entry.isSelected
                    Accessible.onPressAction: root.tree.activate(entry.path, entry.isDirectory)
                    Keys.onReturnPressed: root.tree.activate(entry.path, entry.isDirectory)
                    Keys.onEnterPressed: root.tree.activate(entry.path, entry.isDirectory)
                    Keys.onDownPressed: entry.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                    Keys.onUpPressed: entry.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                    FocusRing { inside: true; shown: entry.activeFocus; radius: Units.radiusS }

                    WorkspaceFileTreeRow {
                        id: row
                        anchors.fill: parent
                        name: entry.name
                        isDirectory: entry.isDirectory
                        depth: entry.depth
                        isExpanded: entry.isExpanded
                        isSelected: entry.isSelected
                        isDirty: entry.isDirty
                        relativePath: entry.relativePath
                        iconName: entry.iconName
                        isHovered: pointer.containsMouse
                    }
                    MouseArea {
                        id: pointer
                        anchors.fill: parent
                        hoverEnabled: true
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        onClicked: mouse => {
                            if (mouse.button === Qt.RightButton)
                                root.showMenu(entry.path, entry.isDirectory)
                            else
                                root.tree.activate(entry.path, entry.isDirectory)
                        }
                    }
                }
            }
            DelegateChoice {
                roleValue: WorkspaceFileTreeModel.RowKind.Rename
                WorkspaceFileRenameRow {
                    width: list.width - list.leftMargin - list.rightMargin
                    tree: root.tree
                }
            }
            DelegateChoice {
                roleValue: WorkspaceFileTreeModel.RowKind.NewItem
                WorkspaceFileNewItemRow {
                    width: list.width - list.leftMargin - list.rightMargin
                    tree: root.tree
                }
            }
        }
    }

    // The rows' one menu and the delete question are made from their files
    // when first needed, then kept.
    FileLoader {
        id: menu
        file: Qt.resolvedUrl("WorkspaceFileContextMenu.qml")
        keepsItem: true
        initialProperties: ({ tree: Qt.binding(() => root.tree) })
    }
    FileLoader {
        file: Qt.resolvedUrl("WorkspaceFileDeleteDialog.qml")
        isWanted: root.tree.deleteConfirmPath.length > 0
        keepsItem: true
        initialProperties: ({ tree: Qt.binding(() => root.tree) })
    }
}
