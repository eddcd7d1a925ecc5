import QtQuick
import Zorvath.DesignSystem

// The one backdrop of every modal: the whole window, dimmed a little more in dark.
Rectangle {
    color: AppAppearance.fixedBlack(AppAppearance.isDark ? 0.4 : 0.2)
}
