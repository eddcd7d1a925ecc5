import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Agents

// The "Persona" page: the main agent's identity card and its four persona
// files, two to a row, with the open file's panel under its row.
Rectangle {
    id: root

    required property PersonaViewModel viewModel
    // The open file, a PersonaViewModel.FileType; -1 while none is open.
    property int expandedFile: -1
    property alias toastDuration: toast.duration

    readonly property var fileTitles: ["IDENTITY.md", "SOUL.md", "USER.md", "MEMORY.md"]
    readonly property var fileIcons: ["person.crop.circle", "heart.fill", "person.fill", "brain.head.profile"]
    readonly property var fileEmoji: ["\u{1FAAA}", "\u{1F49C}", "\u{1F464}", "\u{1F9E0}"]

    function contentOf(file: int): string {
        switch (file) {
        case PersonaViewModel.Identity: return root.viewModel.identityContent
        case PersonaViewModel.Soul: return root.viewModel.soulContent
        case PersonaViewModel.User: return root.viewModel.userContent
        default: return root.viewModel.memoryContent
        }
    }
    function isDirty(file: int): bool {
        switch (file) {
        case PersonaViewModel.Identity: return root.viewModel.identityDirty
        case PersonaViewModel.Soul: return root.viewModel.soulDirty
        case PersonaViewModel.User: return root.viewModel.userDirty
        default: return root.viewModel.memoryDirty
        }
    }
    function setContent(file: int, text: string) {
        switch (file) {
        case PersonaViewModel.Identity: root.viewModel.identityContent = text; break
        case PersonaViewModel.Soul: root.viewModel.soulContent = text; break
        case PersonaViewModel.User: root.viewModel.userContent = text; break
        default: root.viewModel.memoryContent = text
        }
    }
    function toggle(file: int) {
        root.expandedFile = root.expandedFile === file ? -1 : file
        if (root.expandedFile >= 0)
            Qt.callLater(root.scrollToPanel)
    }
    function save(file: int) {
        const title = root.fileTitles[file]
        if (root.viewModel.save(file))
            toast.show(qsTr("%1 saved").arg(title), false)
        else
            toast.show(qsTr("Could not save %1").arg(title), true)
    }
    function scrollToPanel() {
        const panel = root.expandedFile < 2 ? firstRow.panel : secondRow.panel
        if (!panel)
            return
        const top = panel.mapToItem(page, 0, 0).y
        scroller.contentY = Math.max(0, Math.min(top - Units.spacingXL, scroller.contentHeight - scroller.height))
    }

    objectName: "personaPage"
    color: AppAppearance.windowBackgroundColor
    Component.onCompleted: root.viewModel.loadAll()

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
                visible: root.viewModel.hasIdentity
                identity: root.viewModel.identity
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: Units.spacingM
                FileRow {
                    id: firstRow
                    first: PersonaViewModel.Identity
                    second: PersonaViewModel.Soul
                }
                FileRow {
                    id: secondRow
                    first: PersonaViewModel.User
                    second: PersonaViewModel.Memory
                }
            }
        }
    }

    PageToast {
        id: toast
    }

    component FileRow: ColumnLayout {
        id: fileRow
        required property int first
        required property int second
        readonly property bool holdsExpanded: root.expandedFile === first || root.expandedFile === second
        readonly property Item panel: panels.count > 0 ? panels.itemAt(0) : null

        Layout.fillWidth: true
        spacing: Units.spacingM

        RowLayout {
            Layout.fillWidth: true
            spacing: Units.spacingM
            Repeater {
                model: [fileRow.first, fileRow.second]
                delegate: PersonaFileCard {
                    required property int modelData
                    objectName: "personaCard-" + root.fileTitles[modelData]
                    title: root.fileTitles[modelData]
                    emoji: root.fileEmoji[modelData]
                    isSelected: root.expandedFile === modelData
                    isDirty: root.isDirty(modelData)
                    onTapped: root.toggle(modelData)
                }
            }
        }

        // A new panel for every opened file, so each opening starts in preview.
        Repeater {
            id: panels
            model: fileRow.holdsExpanded ? [root.expandedFile] : []
            delegate: PersonaFilePanel {
                required property int modelData
                objectName: "persona-detail-" + root.fileTitles[modelData]
                title: root.fileTitles[modelData]
                icon: root.fileIcons[modelData]
                content: root.contentOf(modelData)
                isDirty: root.isDirty(modelData)
                onContentEdited: text => root.setContent(modelData, text)
                onClose: root.expandedFile = -1
                onSave: root.save(modelData)
            }
        }
    }
}
