import QtQuick
import QtQuick.Pdf
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Chat
import Zorvath.Features.FileEditor

// A file that is not shown as text: a picture (decoded no larger than needed),
// audio or video with the chat's players, a PDF document, or else a card with
// the file's name and size and a button that opens it in its default
// application.
Item {
    id: root

    required property FileEditorPanelViewModel panel

    // A picture that does not decode falls back to the card.
    property bool imageFailed: false

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: {
            if (root.imageFailed)
                return infoCard
            switch (root.panel.previewKind) {
            case FileEditorPanelViewModel.Image: return picture
            case FileEditorPanelViewModel.Audio: return audio
            case FileEditorPanelViewModel.Video: return video
            case FileEditorPanelViewModel.Pdf: return pdf
            default: return infoCard
            }
        }
    }

    // The components read this view's ids; Qt 6.4's Loader cannot load bound components.
    // qmllint disable unqualified
    Component {
        id: picture
        Item {
            Image {
                id: image
                objectName: "filePreviewImage"
                anchors.fill: parent
                anchors.margins: Units.spacingL
                source: root.panel.fileUrl
                // Decoded at most this large, whatever the file's own size.
                sourceSize.width: 2048
                sourceSize.height: 2048
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                onStatusChanged: {
                    if (image.status === Image.Error)
                        root.imageFailed = true
                }
            }
        }
    }

    Component {
        id: audio
        Item {
            InlineAudioPlayer {
                anchors.centerIn: parent
                url: root.panel.fileUrl
            }
        }
    }

    Component {
        id: video
        Item {
            InlineVideoPlayer {
                anchors.centerIn: parent
                width: Math.min(parent.width - 2 * Units.spacingL, 640)
                height: width * 9 / 16
                url: root.panel.fileUrl
            }
        }
    }

    Component {
        id: pdf
        PdfMultiPageView {
            objectName: "filePreviewPdf"
            document: PdfDocument { source: root.panel.fileUrl }
            // Its pages take clicks only to select text and follow links:
            // to a screen reader it is the file's read-only text.
            Accessible.role: Accessible.EditableText
            Accessible.readOnly: true
            Accessible.selectableText: true
            Accessible.name: I18n.format("accessibility.fileEditor.text", undefined, [root.panel.fileName])
        }
    }

    Component {
        id: infoCard
        Item {
            Rectangle {
                objectName: "filePreviewInfoCard"
                anchors.centerIn: parent
                width: Math.min(parent.width - 2 * Units.spacingXL, 320)
                height: card.implicitHeight + 2 * Units.spacingXL
                radius: Units.radiusL
                color: AppAppearance.cardBackgroundColor
                border.color: AppAppearance.separatorColor

                Column {
                    id: card
                    anchors.centerIn: parent
                    width: parent.width - 2 * Units.spacingXL
                    spacing: Units.spacingS

                    SymbolIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Units.iconXXL
                        height: Units.iconXXL
                        name: "doc"
                        color: AppAppearance.secondaryLabelColor
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: root.panel.fileName
                        textFormat: Text.PlainText
                        wrapMode: Text.WrapAnywhere
                        font.pixelSize: Units.fontHeadline
                        font.weight: Font.DemiBold
                        color: AppAppearance.labelColor
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: root.panel.languageName === "" ? root.panel.sizeText
                              : root.panel.languageName + " · " + root.panel.sizeText
                        textFormat: Text.PlainText
                        font.pixelSize: Units.fontSmall
                        color: AppAppearance.secondaryLabelColor
                    }
                    Text {
                        width: parent.width
                        visible: root.panel.isTooLarge
                        horizontalAlignment: Text.AlignHCenter
                        text: I18n.t("workspace.files.tooLargeToShow")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: Units.fontSmall
                        color: AppAppearance.secondaryLabelColor
                    }
                    Item { width: 1; height: Units.spacingXS }
                    SettingsButton {
                        objectName: "openWithDefaultApplication"
                        anchors.horizontalCenter: parent.horizontalCenter
                        small: true
                        text: I18n.t("workspace.files.openWithDefaultApp")
                        onClicked: root.panel.openWithDefaultApplication()
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
