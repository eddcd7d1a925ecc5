import QtQuick
import QtQuick.Controls.Basic
import QtMultimedia
import Zorvath.DesignSystem
import Zorvath.Features.Chat

// A 280 × 180 video card: a play symbol over the video's first frame (a film
// symbol while there is none) until pressed, then the video itself, playing
// at once, with small inline controls.
Item {
    id: card

    required property url url

    property bool showPlayer: false

    implicitWidth: 280
    implicitHeight: 180

    ChatBubbleRules { id: rules }

    Rectangle {
        anchors.fill: parent
        radius: Units.radiusM
        color: AppAppearance.controlBackgroundColor
        border.width: 1
        border.color: AppAppearance.separatorColor
        visible: !card.showPlayer

        SymbolIcon {
            objectName: "videoFilmSymbol"
            anchors.centerIn: parent
            visible: thumbnail.status !== Image.Ready
            width: 30
            height: 30
            name: "film"
            color: AppAppearance.secondaryLabelColor
            opacity: 0.6
        }
    }

    // Decoded off the main thread and kept per file; a file that cannot be
    // decoded fails to load and leaves the film symbol.
    Image {
        id: thumbnail
        objectName: "videoThumbnail"
        anchors.fill: parent
        visible: !card.showPlayer && status === Image.Ready
        source: rules.videoThumbnailSource(card.url)
        asynchronous: true
        fillMode: Image.PreserveAspectCrop
        clip: true
        sourceSize.width: 560
        sourceSize.height: 360
    }

    Item {
        objectName: "videoPlayButton"
        anchors.centerIn: parent
        width: 44
        height: 44
        visible: !card.showPlayer
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Play")
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: AppAppearance.fixedBlack(0.4)
        }
        SymbolIcon {
            anchors.fill: parent
            name: "play.circle.fill"
            color: AppAppearance.fixedWhite(1)
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: card.showPlayer = true
        }
    }

    Label {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: Units.spacingXS + Units.spacingXXS
        width: Math.min(implicitWidth, card.width - 2 * anchors.margins)
        visible: !card.showPlayer
        text: rules.urlFileName(card.url)
        elide: Text.ElideMiddle
        maximumLineCount: 1
        leftPadding: Units.spacingXS + Units.spacingXXS
        rightPadding: leftPadding
        topPadding: Units.spacingXXS
        bottomPadding: Units.spacingXXS
        font.pixelSize: Units.iconXS
        color: AppAppearance.fixedWhite(1)
        background: Rectangle {
            radius: Units.radiusS
            color: AppAppearance.fixedBlack(0.5)
        }
    }

    // qmllint disable unqualified
    // The player reads the card (Loader of Qt 6.4 cannot load bound components).
    Loader {
        anchors.fill: parent
        active: card.showPlayer
        sourceComponent: Rectangle {
            id: playerFrame
            radius: Units.radiusM
            color: AppAppearance.fixedBlack(1)
            clip: true

            MediaPlayer {
                id: player
                source: card.url
                videoOutput: output
                audioOutput: AudioOutput {}
                Component.onCompleted: play()
            }
            VideoOutput {
                id: output
                anchors.fill: parent
            }

            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: Units.controlHeightS
                color: AppAppearance.fixedBlack(0.45)

                SymbolIcon {
                    id: toggle
                    anchors.left: parent.left
                    anchors.leftMargin: Units.spacingXS
                    anchors.verticalCenter: parent.verticalCenter
                    width: Units.iconM
                    height: Units.iconM
                    name: player.playbackState === MediaPlayer.PlayingState ? "pause.circle.fill" : "play.circle.fill"
                    color: AppAppearance.fixedWhite(1)
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: player.playbackState === MediaPlayer.PlayingState ? player.pause() : player.play()
                    }
                }
                Label {
                    anchors.right: parent.right
                    anchors.rightMargin: Units.spacingS
                    anchors.verticalCenter: parent.verticalCenter
                    text: rules.mediaTime(player.position / 1000) + " / " + rules.mediaTime(player.duration / 1000)
                    font.pixelSize: Units.iconXS
                    color: AppAppearance.fixedWhite(0.9)
                }
                // qmllint disable type
                // Qt 6.4's QtMultimedia types name qlonglong, which qmllint does not know.
                Slider {
                    anchors.left: toggle.right
                    anchors.right: parent.right
                    anchors.rightMargin: 80
                    anchors.verticalCenter: parent.verticalCenter
                    from: 0
                    to: Math.max(1, player.duration)
                    value: Math.min(player.position, to)
                    onMoved: player.position = value
                }
                // qmllint enable type
            }
        }
    }
    // qmllint enable unqualified
}
