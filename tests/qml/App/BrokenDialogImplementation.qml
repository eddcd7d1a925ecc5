import QtQuick
import Qt.labs.nosuchmodule

// Stands in for Qt's own file dialog on a system that lacks a module it needs.
Item {}
