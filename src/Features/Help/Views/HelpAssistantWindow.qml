pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Help
import Zorvath.Localization

// The help chat in a window of its own: questions about the app, answered
// by the core's help agent while the gateway runs and from the fixed table
// otherwise. Closing the window keeps the conversation.
Window {
    id: root

    required property HelpAssistantWindowController controller

    readonly property HelpAssistantViewModel assistant: root.controller.assistant

    function ask(text: string) {
        root.assistant.sendQuestion(text)
    }

    objectName: "helpAssistantWindow"
    title: I18n.t("help.window.title")
    width: 420
    height: 560
    minimumWidth: 340
    minimumHeight: 400
    color: AppAppearance.windowBackgroundColor
    visible: true
    onClosing: root.controller.closeWindow()
    // The controller keeps where the window is, for the one made next;
    // from completion on, once the window has the place it was made with.
    property bool isPlaced: false
    function keepGeometry() {
        if (root.isPlaced)
            root.controller.windowGeometry = Qt.rect(root.x, root.y, root.width, root.height)
    }
    onXChanged: root.keepGeometry()
    onYChanged: root.keepGeometry()
    onWidthChanged: root.keepGeometry()
    onHeightChanged: root.keepGeometry()
    // Opened for a question: it takes the keyboard with the focus in its field.
    Component.onCompleted: {
        root.isPlaced = true
        root.keepGeometry()
        root.requestActivate()
        input.forceActiveFocus()
    }

    Connections {
        target: root.controller
        function onRaiseRequested() {
            root.raise()
            root.requestActivate()
        }
    }

    // Esc closes the window as its close button does.
    Shortcut {
        sequence: "Esc"
        context: Qt.WindowShortcut
        onActivated: root.close()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: Units.spacingM
            spacing: Units.spacingS

            SymbolIcon {
                Layout.preferredWidth: Units.iconM
                Layout.preferredHeight: Units.iconM
                name: "questionmark.circle"
                color: AppAppearance.accentColor
            }
            Text {
                Layout.fillWidth: true
                text: I18n.t("help.window.title")
                elide: Text.ElideRight
                font.pixelSize: Units.fontHeadline
                font.weight: Font.DemiBold
                color: AppAppearance.labelColor
            }
            SettingsButton {
                objectName: "helpClearButton"
                small: true
                iconName: "trash"
                text: I18n.t("common.action.clear")
                enabled: messages.count > 0
                onClicked: root.assistant.clearMessages()
            }
            // The window can be closed from its own frame, wherever the desktop puts its title bar.
            TitleBarIconButton {
                objectName: "helpCloseButton"
                symbol: "xmark"
                tooltip: I18n.t("help.window.close")
                onClicked: root.controller.closeWindow()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: AppAppearance.separatorColor
        }

        ListView {
            id: messages
            objectName: "helpMessageList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: messages.count > 0
            clip: true
            spacing: Units.spacingS
            topMargin: Units.spacingM
            bottomMargin: Units.spacingM
            model: root.assistant.messageModel
            onCountChanged: messages.positionViewAtEnd()

            delegate: Item {
                id: message
                required property bool isFromUser
                required property string content

                width: ListView.view.width
                implicitHeight: bubble.height

                Rectangle {
                    id: bubble
                    x: message.isFromUser ? message.width - width - Units.spacingM : Units.spacingM
                    width: Math.min(body.implicitWidth, message.width * 0.8) + 2 * Units.spacingM
                    height: body.implicitHeight + 2 * Units.spacingS
                    radius: Units.radiusL
                    color: message.isFromUser ? AppAppearance.accentColor : AppAppearance.cardBackgroundColor
                    border.width: message.isFromUser ? 0 : 1
                    border.color: AppAppearance.separatorColor

                    TextEdit {
                        id: body
                        x: Units.spacingM
                        y: Units.spacingS
                        width: Math.min(implicitWidth, message.width * 0.8)
                        text: message.content
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        readOnly: true
                        selectByMouse: true
                        font.pixelSize: Units.fontBody
                        color: message.isFromUser ? AppAppearance.onAccentColor : AppAppearance.labelColor
                        selectionColor: AppAppearance.selectionBackgroundColor
                        selectedTextColor: AppAppearance.labelColor
                    }
                }
            }

        }

        // Before the first question: what can be asked on the page the user
        // came from, scrolling when the window is short.
        Flickable {
            id: quickQuestions
            objectName: "helpQuickQuestions"
            visible: messages.count === 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentHeight: Math.max(height, intro.implicitHeight + Units.spacingXL * 2)
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: intro
                y: Math.max(Units.spacingXL, (quickQuestions.height - implicitHeight) / 2)
                x: Units.spacingXL
                width: quickQuestions.width - 2 * Units.spacingXL
                spacing: Units.spacingS

                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: root.assistant.answersFromAgent ? I18n.t("help.window.introAgent") : I18n.t("help.window.intro")
                    font.pixelSize: Units.fontBody
                    color: AppAppearance.secondaryLabelColor
                }
                Repeater {
                    model: root.controller.quickQuestionKeys
                    delegate: SettingsButton {
                        required property string modelData
                        // Centred by position, not anchors: a delegate is made
                        // before the column takes it as a child.
                        x: (intro.width - width) / 2
                        width: Math.min(implicitWidth, intro.width)
                        small: true
                        text: I18n.t(modelData)
                        onClicked: root.ask(text)
                    }
                }
            }
        }

        RowLayout {
            objectName: "helpLoadingRow"
            Layout.leftMargin: Units.spacingM
            Layout.bottomMargin: Units.spacingS
            visible: root.assistant.isLoading
            spacing: Units.spacingS

            BusyIndicator {
                Layout.preferredWidth: Units.iconM
                Layout.preferredHeight: Units.iconM
                running: root.assistant.isLoading
            }
            Text {
                text: I18n.t("help.window.thinking")
                font.pixelSize: Units.fontSmall
                color: AppAppearance.secondaryLabelColor
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: AppAppearance.separatorColor
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: Units.spacingM
            spacing: Units.spacingS

            TextField {
                id: input
                objectName: "helpInput"
                Accessible.name: placeholderText
                Layout.fillWidth: true
                text: root.assistant.inputText
                placeholderText: I18n.t("help.window.placeholder")
                font.pixelSize: Units.fontBody
                color: AppAppearance.labelColor
                placeholderTextColor: AppAppearance.tertiaryLabelColor
                background: Rectangle {
                    radius: Units.radiusM
                    color: AppAppearance.controlBackgroundColor
                    border.color: input.activeFocus ? AppAppearance.accentColor : AppAppearance.separatorColor
                }
                onTextEdited: root.assistant.inputText = input.text
                onAccepted: root.ask(input.text)
            }
            SettingsButton {
                objectName: "helpSendButton"
                small: true
                prominent: true
                iconName: "paperplane.fill"
                text: I18n.t("help.window.send")
                enabled: input.text.trim().length > 0
                onClicked: root.ask(input.text)
            }
        }
    }
}
