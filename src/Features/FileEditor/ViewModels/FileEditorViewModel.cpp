/*
 * Swaps in a new panel for each opened file and keeps one dirty flag in step with it. openFile and
 * closeFile both change the pointer and the flag before announcing the panel, so handlers of
 * panelChanged see the new state.
 */
#include "Features/FileEditor/ViewModels/FileEditorViewModel.h"

#include "Features/FileEditor/ViewModels/FileEditorPanelViewModel.h"
#include "Features/Markdown/MarkdownWebContext.h"

FileEditorViewModel::FileEditorViewModel(MarkdownWebContext *webContext, FileEditorPanelOperations platform,
                                         QObject *parent)
    : QObject(parent)
    , m_webContext(webContext)
    , m_platform(std::move(platform))
{
}

void FileEditorViewModel::openFile(const QString &path)
{
    // A copy, so the callbacks bound here for one panel do not end up in the shared m_platform.
    FileEditorPanelOperations operations = m_platform;
    operations.close = [this] {
        closeFile();
        Q_EMIT panelClosed();
    };
    operations.dirtyChanged = [this](bool dirty) { setDirty(dirty); };
    FileEditorPanelViewModel *previous = m_panel;
    m_panel = new FileEditorPanelViewModel(path, std::move(operations), this);
    setDirty(false);
    Q_EMIT panelChanged();
    if (previous)
        previous->deleteLater();
    // Loading starts last, once the flag is reset and the panel announced.
    m_panel->load();
}

void FileEditorViewModel::closeFile()
{
    if (!m_panel)
        return;
    FileEditorPanelViewModel *closing = m_panel;
    m_panel = nullptr;
    setDirty(false);
    Q_EMIT panelChanged();
    // The close may come from the panel itself.
    closing->deleteLater();
}

void FileEditorViewModel::setDirty(bool dirty)
{
    if (m_isDirty == dirty)
        return;
    m_isDirty = dirty;
    Q_EMIT dirtyChanged();
}
