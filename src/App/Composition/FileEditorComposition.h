#pragma once

class FileEditorViewModel;
class MarkdownWebContext;
class QObject;

// The platform's side of the editor panels: the clipboard, the file manager,
// the default applications and the main loop's timers.
FileEditorViewModel *makeFileEditor(MarkdownWebContext *webContext, QObject *owner);
