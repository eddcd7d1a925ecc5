#pragma once

#include "Features/FileEditor/ViewModels/FileEditorPanelOperations.h"
#include "Features/FileEditor/ViewModels/FileEditorPanelViewModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class MarkdownWebContext;
Q_MOC_INCLUDE("Features/Markdown/MarkdownWebContext.h")

// The file editor as the app owns it: the panel of the file open now (a new
// panel for every file, so nothing of one file carries over to the next) and
// the web context its Markdown preview uses. Owned by the app's services, so
// an open file and its edits survive a change of language.
class FileEditorViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the app's services")
    Q_PROPERTY(FileEditorPanelViewModel *panel READ panel NOTIFY panelChanged)
    Q_PROPERTY(MarkdownWebContext *webContext READ webContext CONSTANT)
    Q_PROPERTY(bool isDirty READ isDirty NOTIFY dirtyChanged)

public:
    // `platform` fills the panels' platform operations; close and the dirty
    // flag are this object's own.
    FileEditorViewModel(MarkdownWebContext *webContext, FileEditorPanelOperations platform, QObject *parent = nullptr);

    FileEditorPanelViewModel *panel() const { return m_panel; }
    MarkdownWebContext *webContext() const { return m_webContext; }
    bool isDirty() const { return m_isDirty; }
    // The host's own way to reveal the open file in its list, or none.
    void setShowInFiles(std::function<void()> showInFiles) { m_platform.showInFiles = std::move(showInFiles); }

    Q_INVOKABLE void openFile(const QString &path);
    Q_INVOKABLE void closeFile();

Q_SIGNALS:
    void panelChanged();
    void dirtyChanged();
    // The panel closed itself (its close button, after any question).
    void panelClosed();

private:
    void setDirty(bool dirty);

    // Owned by the app, which outlives the editor.
    MarkdownWebContext *m_webContext;
    FileEditorPanelOperations m_platform;
    QPointer<FileEditorPanelViewModel> m_panel;
    bool m_isDirty = false;
};
