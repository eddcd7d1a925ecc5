import QtQuick
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.FileEditor

// A file that is not shown as text: a picture (decoded no larger than needed),
// audio or video with the chat's players, a PDF document, or else a card with
// the file's name and size and a button that opens it in its default
// application. The players and the PDF view are loaded from their files, so
// only a preview that shows one loads the multimedia or PDF module.
Item {
    id: root

    required property FileEditorPanelViewModel panel

    // A picture that does not decode falls back to the card.
    property bool imageFailed: false

    // Audio, video and PDF each have their own file.
    readonly property string viewerFile: {
        if (root.imageFailed)
            return ""
        switch (root.panel.previewKind) {
        case FileEditorPanelViewModel.Audio: return "AudioFilePreview.qml"
        case FileEditorPanelViewModel.Video: return "VideoFilePreview.qml"
        case FileEditorPanelViewModel.Pdf: return "PdfFilePreview.qml"
        default: return ""
        }
    }

    function showPreview() {
        if (root.viewerFile !== "") {
            loader.setSource(Qt.resolvedUrl(root.viewerFile), { panel: root.panel })
            return
        }
        loader.source = ""
        loader.sourceComponent = !root.imageFailed && root.panel.previewKind === FileEditorPanelViewModel.Image
                                 ? picture : infoCard
    }

    onViewerFileChanged: showPreview()
    onImageFailedChanged: showPreview()
    Component.onCompleted: showPreview()

    Loader {
        id: loader
        anchors.fill: parent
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
