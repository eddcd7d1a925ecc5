pragma Singleton
import QtQuick
import Zorvath.DesignSystem

// The wizard pages' shared measures, derived from the design tokens.
QtObject {
    readonly property int sectionSpacing: Units.spacingXXL
    readonly property int logoSize: Units.spacingXXL * 4
    readonly property int compactLogoSize: Units.spacingXXL + Units.spacingS
    readonly property int pageMargin: Units.spacingXXL * 2
    readonly property int wideCardMargin: Units.spacingXXL * 3
    readonly property int bottomMargin: Units.spacingXXL + Units.spacingS
    readonly property int buttonWidth: Units.spacingXXL * 4 + Units.spacingM
    readonly property int wideButtonWidth: Units.spacingXXL * 5
    readonly property int logHeight: Units.spacingXXL * 6
    readonly property int resultTitleWidth: Units.spacingXXL * 5 + Units.spacingL
    readonly property int summaryTitleWidth: Units.spacingXXL * 4
    readonly property int tokenRowMaxWidth: Units.spacingXXL * 16
    readonly property int stepCircleSize: Units.spacingXXL
    readonly property int contentMaxWidth: Units.spacingXXL * 22
    readonly property real tintOpacity: 0.1
    readonly property real outlineOpacity: 0.3
}
