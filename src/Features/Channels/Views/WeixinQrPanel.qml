import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Channels
import Zorvath.Localization

// The Weixin login inside the add-channel sheet: start, the code to scan (its
// modules kept sharp on white), success or the failure with Retry.
ColumnLayout {
    id: root

    required property WeixinChannelViewModel weixin
    required property bool canStart

    signal doneRequested()

    readonly property int phase: root.weixin.loginPhase

    spacing: 0

    Content {
        objectName: "qrIdle"
        visible: root.phase === WeixinLoginPhase.Idle
        Symbol { name: "qrcode"; color: AppAppearance.secondaryLabelColor }
        Caption { text: I18n.t("dashboard.channels.sheet.qr.startHelp") }
        SettingsButton {
            objectName: "startLoginButton"
            Layout.alignment: Qt.AlignHCenter
            prominent: true
            text: I18n.t("dashboard.channels.sheet.qr.start")
            enabled: root.canStart
            onClicked: root.weixin.loginWeixinChannel()
        }
    }

    ColumnLayout {
        objectName: "qrCodeShown"
        Layout.fillWidth: true
        visible: root.phase === WeixinLoginPhase.WaitingScan && root.weixin.hasQrImage
        spacing: Units.spacingS
        // Filling the width lets the panel span the form, so the code sits in its middle.
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: I18n.t("dashboard.channels.sheet.qr.scan")
            color: AppAppearance.secondaryLabelColor
            font.pixelSize: Units.fontSmall
        }
        // The code is black on white in both appearances, as a phone reads it.
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 200
            Layout.preferredHeight: 200
            radius: 8
            color: AppAppearance.fixedWhite(1)
            Image {
                objectName: "qrImage"
                anchors.fill: parent
                anchors.margins: 8
                source: root.weixin.qrImageSource
                fillMode: Image.PreserveAspectFit
                smooth: false
                mipmap: false
                cache: false
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: Units.spacingXS
            BusyIndicator {
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                running: parent.visible
                scale: 0.7
            }
            Caption { Layout.fillWidth: false; text: I18n.t("dashboard.channels.sheet.qr.waiting") }
        }
    }

    Content {
        objectName: "qrGenerating"
        visible: root.phase === WeixinLoginPhase.WaitingScan && !root.weixin.hasQrImage
        spacing: Units.spacingS
        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            running: parent.visible
            scale: 1.2
        }
        Caption { text: I18n.t("dashboard.channels.sheet.qr.generating") }
    }

    Content {
        objectName: "qrSuccess"
        visible: root.phase === WeixinLoginPhase.Success
        Symbol { name: "checkmark.circle.fill"; color: AppAppearance.successColor }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: I18n.t("dashboard.channels.sheet.qr.success")
            color: AppAppearance.labelColor
            font.pixelSize: Units.fontSmall
            font.weight: Font.Medium
        }
        SettingsButton {
            objectName: "doneButton"
            Layout.alignment: Qt.AlignHCenter
            prominent: true
            text: I18n.t("dashboard.channels.sheet.done")
            onClicked: root.doneRequested()
        }
    }

    Content {
        objectName: "qrFailed"
        visible: root.phase === WeixinLoginPhase.Failed
        Symbol { name: "xmark.circle.fill"; color: AppAppearance.dangerColor }
        Caption { objectName: "failureText"; text: root.weixin.failureMessage }
        SettingsButton {
            objectName: "retryButton"
            Layout.alignment: Qt.AlignHCenter
            prominent: true
            text: I18n.t("common.action.retry")
            onClicked: root.weixin.loginWeixinChannel()
        }
    }

    component Content: ColumnLayout {
        Layout.fillWidth: true
        Layout.topMargin: 20
        Layout.bottomMargin: 20
        spacing: Units.spacingM
    }

    component Symbol: SymbolIcon {
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 48
        Layout.preferredHeight: 48
    }

    component Caption: Text {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        color: AppAppearance.secondaryLabelColor
        font.pixelSize: Units.fontCaption
        wrapMode: Text.Wrap
    }
}
