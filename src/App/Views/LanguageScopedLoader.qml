import QtQuick
import Zorvath.Localization

// Loads its component while `canLoad` holds and builds it anew whenever the
// user picks another language, so every text is read again from the new
// tables. What the user typed, scrolled or selected survives only where the
// views keep it in C++ state (a view model or the app's ViewStateStore).
Loader {
    id: loader

    required property bool canLoad
    readonly property string languageKey: LanguageManager.selectedLanguage

    active: canLoad
    onLanguageKeyChanged: {
        active = false
        active = Qt.binding(() => loader.canLoad)
    }
}
