import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Features.Chat

// One file of a message in the timeline: a picture, an inline player, or a
// file row. A click outside a player's own controls opens the file in the
// application the desktop assigns to it; a file the desktop would run is
// only shown in the file manager. A right click opens the file chip menu.
Item {
    id: chip

    required property url url
    // The room the chip may take: a picture and a file row shrink to it.
    property real maximumWidth: 300

    readonly property int kind: rules.thumbnailKind(url)
    readonly property bool showsImage: kind === ChatBubbleRules.Image && picture.status !== Image.Error
                                       && picture.status !== Image.Null

    // Named by the file, as its chip shows it; a press opens it as a click does.
    Accessible.role: Accessible.Button
    Accessible.name: rules.localPath(chip.url).split("/").pop()
    Accessible.description: rules.localPath(chip.url)
    Accessible.onPressAction: rules.openWithSystem(rules.localPath(chip.url))

    implicitWidth: content.item ? (content.item as Item).implicitWidth : 0
    implicitHeight: content.item ? (content.item as Item).implicitHeight : 0

    ChatBubbleRules { id: rules }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: mouse => {
            if (mouse.button === Qt.LeftButton)
                rules.openWithSystem(rules.localPath(chip.url))
            else if (menu.path !== "")
                menu.popup()
        }
    }

    FileChipMenu {
        id: menu
        path: rules.localPath(chip.url)
    }

    // Decoded off the UI thread and only at the size it is shown at.
    Image {
        id: picture
        objectName: "attachmentPicture"
        visible: chip.showsImage
        source: chip.kind === ChatBubbleRules.Image ? chip.url : ""
        asynchronous: true
        cache: true
        fillMode: Image.PreserveAspectFit
        // Twice the largest shown size, for sharp pictures on HiDPI screens.
        sourceSize.width: 600
        sourceSize.height: 600
        readonly property real fit: Math.min(1, Math.min(300, chip.maximumWidth) / Math.max(1, implicitWidth),
                                             300 / Math.max(1, implicitHeight))
        width: implicitWidth * fit
        height: implicitHeight * fit
    }

    // The players are loaded from their files, so a timeline without audio
    // or video never loads the multimedia module.
    Loader {
        id: content

        readonly property string playerFile: chip.kind === ChatBubbleRules.Video ? "InlineVideoPlayer.qml"
                                           : chip.kind === ChatBubbleRules.Audio ? "InlineAudioPlayer.qml" : ""
        readonly property Component stillComponent: chip.showsImage ? pictureFrame : fileRow

        function show() {
            if (content.playerFile === "") {
                content.sourceComponent = content.stillComponent
                return
            }
            content.setSource(Qt.resolvedUrl(content.playerFile), { url: Qt.binding(() => chip.url) })
        }

        onPlayerFileChanged: show()
        onStillComponentChanged: if (content.playerFile === "") show()
        Component.onCompleted: show()
    }

    // qmllint disable unqualified
    // The loaded components read this file's ids (Loader of Qt 6.4 cannot load bound components).
    Component {
        id: pictureFrame
        Item {
            implicitWidth: picture.width
            implicitHeight: picture.height
        }
    }
    Component {
        id: fileRow
        Rectangle {
            objectName: "attachmentFileRow"
            implicitWidth: rowContent.implicitWidth + 2 * Units.spacingS
            implicitHeight: rowContent.implicitHeight + 2 * (Units.spacingXS + Units.spacingXXS)
            radius: Units.radiusM
            color: AppAppearance.controlBackgroundColor
            border.width: 1
            border.color: AppAppearance.separatorColor

            Row {
                id: rowContent
                anchors.centerIn: parent
                spacing: Units.spacingXS + Units.spacingXXS
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Units.iconS
                    height: Units.iconS
                    name: rules.thumbnailIcon(chip.url)
                    color: AppAppearance.secondaryLabelColor
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, Math.min(implicitWidth, 280, chip.maximumWidth - Units.iconS - rowContent.spacing
                                                                        - 2 * Units.spacingS))
                    text: rules.urlFileName(chip.url)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: Units.fontCaption
                    color: AppAppearance.secondaryLabelColor
                }
            }
        }
    }
    // qmllint enable unqualified
}
