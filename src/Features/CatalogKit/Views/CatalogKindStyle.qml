import QtQuick
import Zorvath.DesignSystem

// What a catalog page of one kind names and draws its own way: the object
// names of its parts ("<kindName>List", "<kindName>SearchField", …), the
// default symbol of its icons and the look of its sections and list states.
// The defaults are the plugins page's.
QtObject {
    required property string kindName

    property string defaultSymbol: "powerplug.portrait"
    property real symbolScale: 0.72

    property int sectionTitleSize: Units.fontSmall
    property color sectionTitleColor: AppAppearance.secondaryLabelColor
    property int sectionCountPadding: 12
    property bool sectionCountIsPill: true
    property int sectionCountSize: 10
    property int sectionCountWeight: Font.Medium

    // Above and below a loading or empty state.
    property int stateMargin: 46
    property bool loadingShowsSpinner: true
    property int loadingTextSize: Units.fontBody
    property int emptySpacing: Units.spacingM
    property int emptyTitleSize: Units.fontBodyLarge
    // A detail that can be selected and copied, else one of at most four lines.
    property bool emptyDetailIsSelectable: false
}
