#pragma once

#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

// What a file editor panel needs from its host and the platform.
struct FileEditorPanelOperations
{
    // Removes the panel.
    std::function<void()> close;
    // The working copy became dirty or clean.
    std::function<void(bool)> dirtyChanged;
    // Reveals the file in the host's file list; empty when the host has none.
    std::function<void()> showInFiles;
    std::function<void(const QString &)> copyText;
    // Opens a file manager window at the file.
    std::function<void(const QString &)> revealInFileManager;
    // Opens a web link in the browser or a file in its default application.
    std::function<void(const QUrl &)> openUrl;
    // Publishes a built Markdown preview page and returns the address it loads from.
    std::function<QUrl(const QString &)> publishPage;
    // Runs `action` once after `delay`; tests run it when they choose.
    std::function<void(std::chrono::milliseconds delay, std::function<void()> action)> after;
};
