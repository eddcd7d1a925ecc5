/*
 * Fills a set of callbacks for the clipboard, file manager, URL opening, page publishing and
 * delayed calls, then hands it with the web context and the owner to a new editor view model.
 */
#include "App/Composition/FileEditorComposition.h"

#include "Features/Chat/Markdown/MarkdownWebContext.h"
#include "Features/FileEditor/ViewModels/FileEditorViewModel.h"
#include "Platform/FileOpener.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

FileEditorViewModel *makeFileEditor(MarkdownWebContext *webContext, QObject *owner)
{
    FileEditorPanelOperations platform;
    platform.copyText = [](const QString &text) { QGuiApplication::clipboard()->setText(text); };
    platform.revealInFileManager = [](const QString &path) { FileOpener::shared().reveal(path); };
    // Files go through the opener, which only shows a file the desktop would run.
    platform.openUrl = [](const QUrl &url) {
        if (url.isLocalFile())
            FileOpener::shared().open(url.toLocalFile());
        else
            QDesktopServices::openUrl(url);
    };
    // The context is held weakly, so publishing after its destruction gives an empty URL instead
    // of a call on a dead object.
    platform.publishPage = [context = QPointer<MarkdownWebContext>(webContext)](const QString &page) {
        return context ? context->publishPage(page) : QUrl();
    };
    // The owner is the timer's context object: an action still waiting when the owner is destroyed
    // never runs.
    platform.after = [owner](std::chrono::milliseconds delay, std::function<void()> action) {
        QTimer::singleShot(delay, owner, std::move(action));
    };
    return new FileEditorViewModel(webContext, std::move(platform), owner);
}
