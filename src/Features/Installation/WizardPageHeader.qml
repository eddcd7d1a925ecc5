import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem

// The header every wizard page opens with: logo, wordmark, title, subtitle.
// The welcome page shows the logo large; the working steps keep it small
// beside the wordmark, so their content and actions fit a small window.
ColumnLayout {
    id: root

    required property string title
    required property string subtitle
    property bool compact: true

    readonly property int logoSize: compact ? WizardMetrics.compactLogoSize : WizardMetrics.logoSize

    spacing: Units.spacingM

    GridLayout {
        objectName: "brand"
        Layout.alignment: Qt.AlignHCenter
        flow: root.compact ? GridLayout.LeftToRight : GridLayout.TopToBottom
        columnSpacing: Units.spacingS
        rowSpacing: root.spacing

        Image {
            objectName: "logo"
            Layout.alignment: Qt.AlignHCenter | Qt.AlignVCenter
            Layout.preferredWidth: root.logoSize
            Layout.preferredHeight: root.logoSize
            source: "qrc:/Images/Logo1.svg"
            sourceSize.width: WizardMetrics.logoSize * 2
            sourceSize.height: WizardMetrics.logoSize * 2
            fillMode: Image.PreserveAspectFit
        }
        BrandTextView { Layout.alignment: Qt.AlignHCenter | Qt.AlignVCenter }
    }
    Label {
        objectName: "pageTitle"
        Layout.fillWidth: true
        Layout.leftMargin: WizardMetrics.pageMargin
        Layout.rightMargin: WizardMetrics.pageMargin
        text: root.title
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.pixelSize: root.compact ? Units.fontTitle : Units.fontLargeTitle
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
        font.pixelSize: root.compact ? Units.fontHeadline : Units.fontTitle3
        color: AppAppearance.secondaryLabelColor
    }
}
