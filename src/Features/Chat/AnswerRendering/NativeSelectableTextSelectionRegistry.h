#pragma once

// The copy path for selections in native text items (answers, the composer,
// any text field): the focused item of the focused window copies its own
// selection.
namespace NativeSelectableTextSelectionRegistry {

// True when the focused item is a text item with a non-empty selection and
// was asked to copy it; false, copying nothing, in every other case.
bool copySelectedTextFromFirstResponder();

} // namespace NativeSelectableTextSelectionRegistry
