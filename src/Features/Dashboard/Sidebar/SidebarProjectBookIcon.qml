import QtQuick
import Zorvath.DesignSystem

// A project folder's icon: an open book while its chats show, a closed one
// otherwise. The row's title already names it for assistive technology.
SymbolIcon {
    required property bool isExpanded
    property int size: Units.iconM + Units.spacingXXS

    width: size
    height: size
    name: isExpanded ? "book" : "book.closed"
    color: AppAppearance.secondaryLabelColor
    Accessible.ignored: true
}
