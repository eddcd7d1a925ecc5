import QtQuick
import QtTest
import Zorvath.Features.Agents
import Zorvath.Tests

// The Markdown file card, an agent card's delete control, the model picker
// of the agent panels and the persona page's toast and identity card.
Item {
    id: root
    width: 900
    height: 700

    property string editorText: "# SOUL.md\n\nCalm and **kind**."
    property bool editorDirty: true

    MarkdownFileEditor {
        id: editor
        width: 600
        title: "SOUL.md"
        icon: "heart.fill"
        content: root.editorText
        isDirty: root.editorDirty
    }
    SignalSpy { id: editorSaves; target: editor; signalName: "save" }

    Component {
        id: cardComponent
        AgentSummaryCard {
            width: 240
            agentId: "writer"
            name: "Writer"
            modelShortName: "sonnet"
            isDefault: false
            canDelete: true
            hasIdentity: true
            hasSoul: false
            hasMemory: true
            isSelected: false
            isPerformingAction: false
        }
    }

    ModelOptionsFixture { id: modelOptions; ids: ["alpha", "beta"] }
    Component {
        id: infoComponent
        AgentInfoSection {
            width: 500
            modelLabel: "Model"
            models: modelOptions.models
            agentModel: "runtime/alpha"
            workspace: ""
            workspaceDisplay: ""
            bindingDetails: []
        }
    }

    Component {
        id: personaComponent
        PersonaTabView {
            anchors.fill: parent
        }
    }
    Component {
        id: personaFixtureComponent
        PersonaFixture {}
    }

    TestCase {
        name: "AgentViews"
        when: windowShown

        // Persona view models outlive their pages, which go after each test.
        property var personaFixtures: []

        function init() {
            for (const fixture of personaFixtures)
                fixture.destroy()
            personaFixtures = []
            editor.isExpanded = false
            editor.isEditing = false
            root.editorDirty = true
        }

        function test_closedDirtyEditorShowsTheDotAndNoButtons() {
            verify(findChild(editor, "dirtyDot").visible)
            verify(!findChild(editor, "editorButtons").visible)
            verify(!findChild(editor, "saveButton").visible)
        }

        function test_clickBesideTheButtonsKeepsTheEditorOpen() {
            mouseClick(findChild(editor, "editorHeader"), 20, 10)
            verify(editor.isExpanded)
            const buttons = findChild(editor, "editorButtons")
            const save = findChild(editor, "saveButton")
            // The gap between Save and the mode button.
            mouseClick(buttons, save.width + 2, buttons.height / 2)
            verify(editor.isExpanded)
        }

        function test_saveKeepsTheEditorOpen() {
            mouseClick(findChild(editor, "editorHeader"), 20, 10)
            editorSaves.clear()
            mouseClick(findChild(editor, "saveButton"))
            compare(editorSaves.count, 1)
            verify(editor.isExpanded)
        }

        function test_deleteControlOnlyForDeletableAgents_data() {
            return [
                { tag: "sub-agent", canDelete: true },
                { tag: "default agent or commander", canDelete: false },
            ]
        }
        function test_deleteControlOnlyForDeletableAgents(data) {
            const card = createTemporaryObject(cardComponent, root, { canDelete: data.canDelete, y: 300 })
            mouseMove(card, card.width / 2, card.height / 2)
            const deleteButton = findChild(card, "deleteAgentButton")
            if (data.canDelete)
                tryCompare(deleteButton, "visible", true)
            else
                verify(!deleteButton.visible)
        }

        function test_modelPickReportedOnlyWhenItChanges() {
            const info = createTemporaryObject(infoComponent, root, { y: 500 })
            const picks = createTemporaryObject(signalSpyComponent, root, { target: info, signalName: "modelPicked" })
            const picker = findChild(info, "modelPicker")
            compare(picker.currentValue, "runtime/alpha")
            compare(picks.count, 0)

            picker.activated(picker.currentIndex)
            compare(picks.count, 0)

            picker.currentIndex = picker.indexOfValue("runtime/beta")
            picker.activated(picker.currentIndex)
            compare(picks.count, 1)
            compare(picks.signalArguments[0][0], "runtime/beta")

            picker.currentIndex = 0
            picker.activated(0)
            compare(picks.count, 2)
            compare(picks.signalArguments[1][0], "")
        }

        function personaPage(unwritableSoul) {
            const fixture = personaFixtureComponent.createObject(root, { unwritableSoul: unwritableSoul })
            personaFixtures.push(fixture)
            const page = createTemporaryObject(personaComponent, root, { page: fixture.viewModel, toastDuration: 60000 })
            tryCompare(findChild(page, "identityName"), "text", "Nova")
            return { fixture: fixture, page: page }
        }

        function test_identityCardFollowsTypedText() {
            const persona = personaPage(false)
            persona.fixture.viewModel.identityContent = "- **Name:** Orion\n"
            compare(findChild(persona.page, "identityName").text, "Orion")
        }

        function test_savedToastOnlyAfterAWriteThatSucceeded() {
            const persona = personaPage(true)
            const viewModel = persona.fixture.viewModel
            mouseClick(findChild(persona.page, "personaCard-SOUL.md"))
            viewModel.soulContent = "# SOUL.md\nBrave."
            tryVerify(() => findChild(persona.page, "panelSaveButton") && findChild(persona.page, "panelSaveButton").visible)
            findChild(persona.page, "panelSaveButton").clicked()
            const toast = findChild(persona.page, "pageToast")
            tryCompare(toast, "visible", true)
            compare(toast.message, "Could not save SOUL.md")
            verify(viewModel.soulDirty)
            verify(findChild(persona.page, "panelSaveButton").visible)
            verify(findChild(findChild(persona.page, "personaCard-SOUL.md"), "cardDirtyDot").visible)

            mouseClick(findChild(persona.page, "personaCard-IDENTITY.md"))
            viewModel.identityContent = "- **Name:** Vega\n"
            tryVerify(() => findChild(persona.page, "persona-detail-IDENTITY.md") !== null)
            findChild(findChild(persona.page, "persona-detail-IDENTITY.md"), "panelSaveButton").clicked()
            tryCompare(toast, "message", "IDENTITY.md saved")
            verify(!viewModel.identityDirty)
            compare(persona.fixture.fileText("IDENTITY.md"), "- **Name:** Vega\n")
        }
    }

    Component {
        id: signalSpyComponent
        SignalSpy {}
    }
}
