import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem

// The one-line field of the rename and new-item rows. It takes the focus with
// its whole text selected as soon as it shows, reports every edit, commits
// once when editing ends (Return, Enter, or the focus moving away) and
// cancels on Escape without committing afterwards. The chat leaves keys to a
// focused field with this object name.
TextField {
    id: field

    required property string initialText
    property bool isFinished: false

    signal edited(string text)
    signal committed(string text)
    signal cancelled()

    function takeFocus() {
        field.forceActiveFocus()
        field.selectAll()
    }

    function finish(commit: bool) {
        if (field.isFinished)
            return
        field.isFinished = true
        if (commit)
            field.committed(field.text)
        else
            field.cancelled()
    }

    objectName: "commitTextField"
    implicitHeight: Units.controlHeightS - Units.spacingXXS
    leftPadding: Units.spacingS - Units.spacingXXS
    rightPadding: Units.spacingS - Units.spacingXXS
    topPadding: 0
    bottomPadding: 0
    verticalAlignment: TextInput.AlignVCenter
    font.pixelSize: Units.fontBody
    color: AppAppearance.labelColor
    placeholderTextColor: AppAppearance.tertiaryLabelColor
    selectionColor: AppAppearance.selectionBackgroundColor
    selectedTextColor: AppAppearance.labelColor
    selectByMouse: true
    Accessible.name: field.placeholderText
    background: Rectangle {
        radius: Units.radiusS + Units.spacingXXS
        color: AppAppearance.windowBackgroundColor
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? Qt.alpha(AppAppearance.accentColor, 0.6) : AppAppearance.separatorColor
    }

    // The text is set once: a redraw of the owner never overwrites typing.
    Component.onCompleted: field.text = field.initialText
    onTextEdited: field.edited(field.text)
    onEditingFinished: field.finish(true)
    // The focus is taken on the next turn of the event loop, once the field is in its window.
    Timer {
        interval: 0
        running: true
        onTriggered: field.takeFocus()
    }

    Keys.onEscapePressed: event => {
        event.accepted = true
        field.finish(false)
    }
}
