#pragma once

#include "Features/FileEditor/Models/FileCategory.h"
#include "Features/FileEditor/Models/TextFileFormat.h"
#include "Features/FileEditor/Models/TextFileLoad.h"
#include "Features/FileEditor/ViewModels/FileEditorPanelOperations.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

class FileEditorClosing;
class FileEditorDisplay;
Q_MOC_INCLUDE("Features/FileEditor/ViewModels/FileEditorClosing.h")
Q_MOC_INCLUDE("Features/FileEditor/ViewModels/FileEditorDisplay.h")

// One file in the editor panel: its text as loaded and as edited, whether it
// shows as a preview or in the editor and the header's short messages; how
// the text shows (font, wrap, caret) and the unsaved-changes question are
// parts of their own. The text is read
// on a worker; a file whose text did not load can be neither edited nor saved.
class FileEditorPanelViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the file editor for the file it opens")
    Q_PROPERTY(QString filePath READ filePath CONSTANT)
    Q_PROPERTY(QString fileName READ fileName CONSTANT)
    Q_PROPERTY(QString fileExtension READ fileExtension CONSTANT)
    Q_PROPERTY(QUrl fileUrl READ fileUrl CONSTANT)
    Q_PROPERTY(FileCategory::Kind category READ category CONSTANT)
    Q_PROPERTY(QString languageName READ languageName CONSTANT)
    Q_PROPERTY(PreviewKind previewKind READ previewKind CONSTANT)
    Q_PROPERTY(bool hasShowInFiles READ hasShowInFiles CONSTANT)
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(bool isDirty READ isDirty NOTIFY dirtyChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadStateChanged)
    Q_PROPERTY(bool isTextLoaded READ isTextLoaded NOTIFY loadStateChanged)
    Q_PROPERTY(bool isTooLarge READ isTooLarge NOTIFY loadStateChanged)
    Q_PROPERTY(bool offersModeToggle READ offersModeToggle NOTIFY loadStateChanged)
    Q_PROPERTY(ContentView contentView READ contentView NOTIFY contentViewChanged)
    Q_PROPERTY(ViewMode viewMode READ viewMode NOTIFY contentViewChanged)
    Q_PROPERTY(QString saveMessage READ saveMessage NOTIFY saveMessageChanged)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY sizeTextChanged)
    Q_PROPERTY(FileEditorDisplay *display READ display CONSTANT)
    Q_PROPERTY(FileEditorClosing *closing READ closing CONSTANT)

public:
    enum class ViewMode { Preview, Editor };
    Q_ENUM(ViewMode)
    enum class ContentView { Loading, Editor, ReadOnlyCode, MarkdownPreview, HtmlPreview, FilePreview };
    Q_ENUM(ContentView)
    // How FilePreview shows a file that is not shown as text.
    enum class PreviewKind { Image, Audio, Video, Pdf, Info };
    Q_ENUM(PreviewKind)

    static constexpr std::chrono::milliseconds messageDuration{2000};

    FileEditorPanelViewModel(const QString &filePath, FileEditorPanelOperations operations, QObject *parent = nullptr);

    QString filePath() const { return m_filePath; }
    QString fileName() const;
    QString fileExtension() const { return m_extension; }
    QUrl fileUrl() const { return QUrl::fromLocalFile(m_filePath); }
    FileCategory::Kind category() const { return m_category; }
    QString languageName() const { return FileCategory::languageName(m_extension); }
    PreviewKind previewKind() const;
    bool hasShowInFiles() const { return bool(m_operations.showInFiles); }

    QString content() const { return m_content; }
    void setContent(const QString &content);
    bool isDirty() const { return m_content != m_originalContent; }
    bool isLoading() const { return m_isLoading; }
    bool isTextLoaded() const { return m_format.has_value(); }
    bool isTooLarge() const { return m_loadError && m_loadError->kind == TextFileLoadError::Kind::TooLarge; }
    bool offersModeToggle() const;
    ContentView contentView() const;
    ViewMode viewMode() const { return m_viewMode; }
    QString saveMessage() const { return m_saveMessage; }
    QString sizeText() const { return m_sizeText; }
    FileEditorDisplay *display() const { return m_display; }
    FileEditorClosing *closing() const { return m_closing; }

    // Reads the file again: preview mode, caret at 1:1, no message.
    Q_INVOKABLE void load();
    // Writes the working copy; false when it did not reach the file (or
    // there is no loaded text to write).
    Q_INVOKABLE bool save();
    Q_INVOKABLE void toggleMode();
    Q_INVOKABLE void find();
    Q_INVOKABLE void showInFiles();
    Q_INVOKABLE void revealInFileManager();
    Q_INVOKABLE void openWithDefaultApplication();
    Q_INVOKABLE void copyPath();
    Q_INVOKABLE void copyContents();
    // A link clicked in the Markdown preview: web and mail links open outside.
    Q_INVOKABLE void openLink(const QUrl &url);
    Q_INVOKABLE QUrl markdownPageUrl(const QString &markdown, bool dark) const;

Q_SIGNALS:
    void contentChanged();
    void dirtyChanged();
    void loadStateChanged();
    void contentViewChanged();
    void saveMessageChanged();
    void sizeTextChanged();
    // The text was replaced by a load, not by typing: the editor takes it over.
    void contentReplaced();

private:
    QCoro::Task<> readText();
    void applyLoad(const std::expected<TextFileLoad, TextFileLoadError> &result);
    void setLoading(bool loading);
    void setViewMode(ViewMode mode);
    void setTexts(const QString &content, const QString &original);
    void showMessage(const QString &message);
    void refreshSizeText();
    QString lowerExtension() const { return m_extension.toLower(); }

    QString m_filePath;
    QString m_extension;
    FileCategory::Kind m_category;
    FileEditorPanelOperations m_operations;
    QString m_content;
    QString m_originalContent;
    // How to write the text back; empty while no text has loaded.
    std::optional<TextFileFormat> m_format;
    std::optional<TextFileLoadError> m_loadError;
    bool m_isLoading = true;
    quint64 m_loadGeneration = 0;
    ViewMode m_viewMode = ViewMode::Editor;
    QString m_saveMessage;
    QString m_sizeText;
    FileEditorDisplay *m_display;
    FileEditorClosing *m_closing;
};
