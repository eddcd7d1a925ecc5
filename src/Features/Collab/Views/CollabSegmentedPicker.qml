import QtQuick
import Zorvath.DesignSystem

// The design system's compact picker over one integer setting; a value no
// segment offers selects none and stays until a segment is chosen.
SegmentedPicker {
    id: root

    required property list<int> values
    required property int value

    signal chosen(int value)

    compact: true
    currentIndex: root.indexOfValue(root.value)
    function indexOfValue(wanted: int): int {
        for (let i = 0; i < root.values.length; ++i) {
            if (root.values[i] === wanted)
                return i
        }
        return -1
    }

    onPicked: index => root.chosen(root.values[index])
}
