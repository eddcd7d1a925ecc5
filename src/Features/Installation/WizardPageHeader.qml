import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem

// The header every wizard page opens with: logo, wordmark, title, subtitle.
ColumnLayout {
    id: root

    required property string title
    required property string subtitle

    spacing: Units.spacingM

    Image {
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: WizardMetrics.logoSize
        Layout.preferredHeight: WizardMetrics.logoSize
        source: "qrc:/Images/Logo1.svg"
        sourceSize.width: WizardMetrics.logoSize * 2
        sourceSize.height: WizardMetrics.logoSize * 2
        fillMode: Image.PreserveAspectFit
    }
    BrandTextView { Layout.alignment: Qt.AlignHCenter }
    Label {
        objectName: "pageTitle"
        Layout.alignment: Qt.AlignHCenter
        text: root.title
        font.pixelSize: Units.fontLargeTitle
        font.bold: true
        color: AppAppearance.labelColor
    }
    Label {
        objectName: "pageSubtitle"
        Layout.fillWidth: true
        Layout.leftMargin: WizardMetrics.pageMargin
        Layout.rightMargin: WizardMetrics.pageMargin
        visible: text !== ""
        text: root.subtitle
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.pixelSize: Units.fontTitle3
        color: AppAppearance.secondaryLabelColor
    }
}
