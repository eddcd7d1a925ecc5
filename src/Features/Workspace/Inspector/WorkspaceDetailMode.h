#pragma once

#include <QString>

// What the inspector's detail area shows: nothing, one file, or the project tree.
struct WorkspaceDetailMode
{
    enum class Kind { None, FilePreview, ProjectTree };

    Kind kind = Kind::None;
    // Only for a file preview.
    QString path;

    static WorkspaceDetailMode none() { return {}; }
    static WorkspaceDetailMode filePreview(const QString &path) { return {Kind::FilePreview, path}; }
    static WorkspaceDetailMode projectTree() { return {Kind::ProjectTree, {}}; }

    bool isNone() const { return kind == Kind::None; }
    bool isFilePreview() const { return kind == Kind::FilePreview; }
    bool isProjectTree() const { return kind == Kind::ProjectTree; }
    bool operator==(const WorkspaceDetailMode &) const = default;
};

// What closing a preview does: close the whole inspector, or go back to the list.
enum class PreviewDismissal { CollapseInspector, FileList };
