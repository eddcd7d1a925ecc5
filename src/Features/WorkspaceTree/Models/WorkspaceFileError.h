#pragma once

// Why an edit of the tree changed nothing on disk.
enum class WorkspaceFileError {
    // Blank, or with a ".." part, or reaching outside its folder.
    InvalidName,
    // Something already has the name; it is left as it was.
    NameTaken,
    // A folder pasted into itself or one of its sub-folders.
    IntoItself,
    // The file system refused (missing folder, permissions, …).
    Failed,
};
