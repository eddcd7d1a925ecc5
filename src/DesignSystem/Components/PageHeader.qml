import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem

// The one page header: the page's title (with an optional leading symbol and
// a count or detail after it), an optional subtitle below, and the page's
// actions at the trailing end. The title is a heading for screen readers.
// A page whose own design sets a larger title passes its size and weight.
Item {
    id: header

    property string title: ""
    property string subtitle: ""
    property string iconName: ""
    property string detail: ""
    property int titleSize: Units.fontHeadline
    property int titleWeight: Font.DemiBold
    property int subtitleSize: Units.fontSmall
    // Names for tests and the screenshot tool to find the count by.
    property string detailObjectName: "pageTitleDetail"
    default property alias actions: actionRow.data

    // Placed by hand: a wrapping subtitle in a layout would get stale heights.
    // The actions are centred on the title's line, not on title and subtitle.
    implicitHeight: Math.max(titleColumn.y + titleColumn.implicitHeight, actionRow.y + actionRow.implicitHeight)
    // From the texts' own widths: the column's width follows the header's.
    implicitWidth: (header.iconName.length > 0 ? header.titleSize + Units.spacingS : 0) + titleText.implicitWidth
                   + (detailText.visible ? Units.spacingS + detailText.implicitWidth : 0)
                   + Units.spacingS + actionRow.implicitWidth

    Column {
        id: titleColumn
        anchors.left: parent.left
        y: Math.max(0, (actionRow.implicitHeight - titleRow.height) / 2)
        width: Math.max(0, header.width - (actionRow.implicitWidth > 0 ? actionRow.implicitWidth + Units.spacingS : 0))
        spacing: Units.spacingXS + Units.spacingXXS

        Row {
            id: titleRow
            spacing: Units.spacingS
            width: parent.width
            SymbolIcon {
                anchors.verticalCenter: titleText.verticalCenter
                visible: header.iconName.length > 0
                width: header.titleSize
                height: header.titleSize
                name: header.iconName
                color: AppAppearance.labelColor
            }
            Text {
                id: titleText
                objectName: "pageTitle"
                text: header.title
                textFormat: Text.PlainText
                color: AppAppearance.labelColor
                font.pixelSize: header.titleSize
                font.weight: header.titleWeight
                width: Math.min(implicitWidth, Math.max(0, titleRow.width
                                                        - (header.iconName.length > 0 ? header.titleSize + titleRow.spacing : 0)
                                                        - (detailText.visible ? detailText.implicitWidth + titleRow.spacing : 0)))
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                id: detailText
                objectName: header.detailObjectName
                anchors.baseline: titleText.baseline
                visible: text.length > 0
                text: header.detail
                textFormat: Text.PlainText
                color: AppAppearance.secondaryLabelColor
                font.pixelSize: Units.fontSmall
            }
        }
        Text {
            objectName: "pageSubtitle"
            width: parent.width
            visible: header.subtitle.length > 0
            text: header.subtitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppAppearance.secondaryLabelColor
            font.pixelSize: header.subtitleSize
        }
    }

    RowLayout {
        id: actionRow
        anchors.right: parent.right
        y: Math.max(0, (titleRow.height - actionRow.implicitHeight) / 2)
        spacing: Units.spacingS
    }
}
