import QtQuick
import QtQuick.Controls.Basic
import QtMultimedia
import Zorvath.DesignSystem
import Zorvath.Features.Chat

// A compact audio card. Nothing is loaded until the first press; the button,
// time and bar follow the player itself, so a card that comes back on screen
// shows the player's real state and keeps moving.
Rectangle {
    id: card

    required property url url

    property MediaPlayer player: null
    readonly property bool isPlaying: player !== null && player.playbackState === MediaPlayer.PlayingState
    // qmllint disable type
    // Qt 6.4's QtMultimedia types name qlonglong, which qmllint does not know.
    readonly property real currentTime: player ? Math.max(0, player.position / 1000) : 0
    readonly property real duration: player ? Math.max(0, player.duration / 1000) : 0
    // qmllint enable type
    readonly property real progress: duration > 0 ? Math.min(1, Math.max(0, currentTime / duration)) : 0

    function ensurePlayer() {
        if (player || !rules.isExistingFile(url))
            return
        player = playerComponent.createObject(card, { source: card.url })
    }

    function togglePlayback() {
        ensurePlayer()
        if (!player)
            return
        if (isPlaying)
            player.pause()
        else
            player.play()
    }

    function pause() {
        if (player)
            player.pause()
    }

    width: 260
    implicitWidth: 260
    implicitHeight: row.implicitHeight + 2 * Units.spacingS + 2 * Units.spacingXXS
    radius: Units.radiusM + Units.spacingXXS
    color: AppAppearance.controlBackgroundColor
    border.width: 1
    border.color: AppAppearance.separatorColor

    // Sound never plays from a card that is no longer shown; the player is the
    // card's child and goes with it.
    onVisibleChanged: if (!visible) pause()

    ChatBubbleRules { id: rules }

    Component {
        id: playerComponent
        MediaPlayer {
            id: mediaPlayer
            audioOutput: AudioOutput {}
            // Back to the start, paused, when the end is reached.
            onMediaStatusChanged: if (mediaStatus === MediaPlayer.EndOfMedia) {
                mediaPlayer.stop()
                mediaPlayer.position = 0
            }
        }
    }

    Row {
        id: row
        anchors.fill: parent
        anchors.margins: Units.spacingS + Units.spacingXXS
        spacing: Units.spacingS + Units.spacingXXS

        Item {
            id: playButton
            objectName: "audioPlayButton"
            anchors.verticalCenter: parent.verticalCenter
            width: Units.iconXL
            height: Units.iconXL
            Accessible.role: Accessible.Button
            Accessible.name: card.isPlaying ? qsTr("Pause") : qsTr("Play")
            SymbolIcon {
                anchors.fill: parent
                name: card.isPlaying ? "pause.circle.fill" : "play.circle.fill"
                color: AppAppearance.accentColor
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: card.togglePlayback()
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - playButton.width - row.spacing
            spacing: Units.spacingXS

            Label {
                width: parent.width
                text: rules.urlFileName(card.url)
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.pixelSize: Units.fontCaption
                color: AppAppearance.labelColor
            }
            Rectangle {
                objectName: "audioTrack"
                width: parent.width
                height: 4
                radius: 2
                color: AppAppearance.separatorColor
                Rectangle {
                    objectName: "audioFill"
                    width: parent.width * card.progress
                    height: parent.height
                    radius: 2
                    color: AppAppearance.accentColor
                }
            }
            Item {
                width: parent.width
                height: elapsed.implicitHeight
                Label {
                    id: elapsed
                    objectName: "audioElapsed"
                    text: rules.mediaTime(card.currentTime)
                    font.pixelSize: Units.iconXS
                    font.family: "monospace"
                    color: AppAppearance.secondaryLabelColor
                }
                Label {
                    objectName: "audioTotal"
                    anchors.right: parent.right
                    text: rules.mediaTime(card.duration)
                    font.pixelSize: Units.iconXS
                    font.family: "monospace"
                    color: AppAppearance.secondaryLabelColor
                }
            }
        }
    }
}
