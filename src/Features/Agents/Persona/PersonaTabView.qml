pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Agents

// The "Persona" page: the main agent's identity card and its four persona
// files, two to a row, with the open file's panel under its row.
Rectangle {
    id: root

    required property PersonaViewModel page
    // The open file, a PersonaViewModel.FileType; -1 while none is open.
    property int expandedFile: -1
    property alias toastDuration: toast.duration

    function toggle(file: int) {
        root.expandedFile = root.expandedFile === file ? -1 : file
        if (root.expandedFile >= 0)
            scrollAfterLayout.restart()
    }
    function save(file: int, title: string) {
        if (root.page.save(file))
            toast.show(qsTr("%1 saved").arg(title), false)
        else
            toast.show(qsTr("Could not save %1").arg(title), true)
    }
    function scrollToPanel() {
        const row = fileRows.itemAt(root.expandedFile < PersonaViewModel.User ? 0 : 1) as FileRow
        const panel = row ? row.panel : null
        if (!panel)
            return
        const top = panel.mapToItem(page, 0, 0).y
        scroller.contentY = Math.max(0, Math.min(top - Units.spacingXL, scroller.contentHeight - scroller.height))
    }

    objectName: "personaPage"
    color: AppAppearance.windowBackgroundColor
    Component.onCompleted: root.page.loadAll()

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: page.implicitHeight + 2 * Units.spacingXL
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        Behavior on contentY { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }

        ColumnLayout {
            id: page
            x: Units.spacingXL
            y: Units.spacingXL
            width: scroller.width - 2 * Units.spacingXL
            spacing: Units.spacingXL

            IdentityCardView {
                objectName: "identityCard"
                visible: root.page.hasIdentity
                identity: root.page.identity
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: Units.spacingM
                // Identity and soul, then user and memory.
                Repeater {
                    id: fileRows
                    model: 2
                    delegate: FileRow {
                        required property int index
                        first: 2 * index
                        second: 2 * index + 1
                        viewModel: root.page
                        expandedFile: root.expandedFile
                        onToggled: file => root.toggle(file)
                        onClosed: root.expandedFile = -1
                        onSaveRequested: (file, title) => root.save(file, title)
                    }
                }
            }
        }
    }

    PageToast {
        id: toast
    }

    // Scrolls once the opened panel has its place in the layout.
    Timer {
        id: scrollAfterLayout
        interval: 0
        onTriggered: root.scrollToPanel()
    }

    component FileRow: ColumnLayout {
        id: fileRow
        required property PersonaViewModel viewModel
        required property int first
        required property int second
        required property int expandedFile
        readonly property bool holdsExpanded: expandedFile === first || expandedFile === second
        readonly property Item panel: panels.count > 0 ? panels.itemAt(0) : null

        signal toggled(int file)
        signal closed()
        signal saveRequested(int file, string title)

        function titleOf(file: int): string {
            return ["IDENTITY.md", "SOUL.md", "USER.md", "MEMORY.md"][file]
        }
        function iconOf(file: int): string {
            return ["person.crop.circle", "heart.fill", "person.fill", "brain.head.profile"][file]
        }
        function emojiOf(file: int): string {
            return ["\u{1FAAA}", "\u{1F49C}", "\u{1F464}", "\u{1F9E0}"][file]
        }
        function contentOf(file: int): string {
            switch (file) {
            case PersonaViewModel.Identity: return fileRow.viewModel.identityContent
            case PersonaViewModel.Soul: return fileRow.viewModel.soulContent
            case PersonaViewModel.User: return fileRow.viewModel.userContent
            default: return fileRow.viewModel.memoryContent
            }
        }
        function isDirty(file: int): bool {
            switch (file) {
            case PersonaViewModel.Identity: return fileRow.viewModel.identityDirty
            case PersonaViewModel.Soul: return fileRow.viewModel.soulDirty
            case PersonaViewModel.User: return fileRow.viewModel.userDirty
            default: return fileRow.viewModel.memoryDirty
            }
        }
        function setContent(file: int, text: string) {
            switch (file) {
            case PersonaViewModel.Identity: fileRow.viewModel.identityContent = text; break
            case PersonaViewModel.Soul: fileRow.viewModel.soulContent = text; break
            case PersonaViewModel.User: fileRow.viewModel.userContent = text; break
            default: fileRow.viewModel.memoryContent = text
            }
        }

        Layout.fillWidth: true
        spacing: Units.spacingM

        RowLayout {
            Layout.fillWidth: true
            spacing: Units.spacingM
            Repeater {
                model: [fileRow.first, fileRow.second]
                delegate: PersonaFileCard {
                    id: card
                    required property int modelData
                    objectName: "personaCard-" + fileRow.titleOf(card.modelData)
                    title: fileRow.titleOf(card.modelData)
                    emoji: fileRow.emojiOf(card.modelData)
                    isSelected: fileRow.expandedFile === card.modelData
                    isDirty: fileRow.isDirty(card.modelData)
                    onTapped: fileRow.toggled(card.modelData)
                }
            }
        }

        // A new panel for every opened file, so each opening starts in preview.
        Repeater {
            id: panels
            model: fileRow.holdsExpanded ? [fileRow.expandedFile] : []
            delegate: PersonaFilePanel {
                id: panel
                required property int modelData
                objectName: "persona-detail-" + fileRow.titleOf(panel.modelData)
                title: fileRow.titleOf(panel.modelData)
                icon: fileRow.iconOf(panel.modelData)
                content: fileRow.contentOf(panel.modelData)
                isDirty: fileRow.isDirty(panel.modelData)
                onContentEdited: text => fileRow.setContent(panel.modelData, text)
                onClose: fileRow.closed()
                onSave: fileRow.saveRequested(panel.modelData, panel.title)
            }
        }
    }
}
