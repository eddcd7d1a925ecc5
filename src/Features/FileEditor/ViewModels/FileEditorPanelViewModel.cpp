/*
 * Loads a file's text on a worker, keeps the edited copy beside the original and writes it back on
 * request. A load runs from readText through applyLoad, which sets the format or the error, to
 * setTexts; the format then decides whether editing and saving are possible. Dirtiness is not
 * stored but follows from comparing the two texts, so whatever replaces them compares before and
 * after. Host operations are optional and are tested before each call.
 */
#include "Features/FileEditor/ViewModels/FileEditorPanelViewModel.h"

#include "Features/FileEditor/Models/FileEditorFormat.h"
#include "Features/FileEditor/Preview/MarkdownPreviewPage.h"
#include "Features/FileEditor/ViewModels/FileEditorClosing.h"
#include "Features/FileEditor/ViewModels/FileEditorDisplay.h"
#include "Features/Markdown/MarkdownLinkRule.h"
#include "Localization/I18n.h"
#include "Platform/AtomicFileWriter.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

const QString savedMessage = QStringLiteral("Saved");
// showMessage compares with this text to decide which message stays.
const QString errorMessage = QStringLiteral("Error");

// Compares case-sensitively, so callers pass the lower-cased extension.
bool isOneOf(const QString &value, std::initializer_list<const char *> candidates)
{
    return std::any_of(candidates.begin(), candidates.end(), [&value](const char *candidate) { return value == QLatin1String(candidate); });
}

// New for every page built: 64 random bits from the system generator, written in hexadecimal.
QString freshNonce()
{
    return QString::number(QRandomGenerator::system()->generate64(), 16);
}

} // namespace

// Does not read the file: the panel counts as loading until load() is called. The category is
// worked out from m_extension, so that member must stay declared before it. The closing part is a
// child of this object, so its callbacks do not outlive the object they capture.
FileEditorPanelViewModel::FileEditorPanelViewModel(const QString &filePath, FileEditorPanelOperations operations,
                                                   QObject *parent)
    : QObject(parent)
    , m_filePath(filePath)
    , m_extension(FileCategory::extension(filePath))
    , m_category(FileCategory::detect(m_extension))
    , m_operations(std::move(operations))
    , m_display(new FileEditorDisplay(this))
    , m_closing(new FileEditorClosing({[this] { return isDirty(); }, [this] { return save(); },
                                       [this] {
                                           if (m_operations.close)
                                               m_operations.close();
                                       }},
                                      this))
{
    refreshSizeText();
}

QString FileEditorPanelViewModel::fileName() const
{
    return QFileInfo(m_filePath).fileName();
}

FileEditorPanelViewModel::PreviewKind FileEditorPanelViewModel::previewKind() const
{
    const QString extension = lowerExtension();
    // A heic image passes every test below as well and ends as Info.
    if (m_category == FileCategory::Kind::ImageFile && extension != u"heic")
        return PreviewKind::Image;
    // Audio is picked out by extension first, because the media files that remain are taken as
    // video.
    if (isOneOf(extension, {"mp3", "wav", "m4a", "aac", "flac", "ogg", "aiff"}))
        return PreviewKind::Audio;
    if (m_category == FileCategory::Kind::MediaFile)
        return PreviewKind::Video;
    if (extension == u"pdf")
        return PreviewKind::Pdf;
    return PreviewKind::Info;
}

bool FileEditorPanelViewModel::offersModeToggle() const
{
    return FileCategory::isReadAsText(m_category) && isTextLoaded();
}

FileEditorPanelViewModel::ContentView FileEditorPanelViewModel::contentView() const
{
    // The order decides: loading hides everything, editor mode wins over any preview, and the size
    // test comes before the extension, so a Markdown file that is too large gets the plain file
    // preview.
    if (m_isLoading)
        return ContentView::Loading;
    if (m_viewMode == ViewMode::Editor)
        return ContentView::Editor;
    if (isTooLarge())
        return ContentView::FilePreview;
    const QString extension = lowerExtension();
    if (extension == u"md")
        return ContentView::MarkdownPreview;
    if (extension == u"html" || extension == u"htm")
        return ContentView::HtmlPreview;
    if (!FileCategory::isReadAsText(m_category))
        return ContentView::FilePreview;
    return ContentView::ReadOnlyCode;
}

void FileEditorPanelViewModel::setContent(const QString &content)
{
    // Only loaded text is edited: typing over text that never loaded would save over the file.
    if (m_content == content || !isTextLoaded())
        return;
    // Dirtiness is reported only when it flips: the first typed letter does so, the second does
    // not, and undoing back to the original does again.
    const bool wasDirty = isDirty();
    m_content = content;
    Q_EMIT contentChanged();
    if (wasDirty != isDirty()) {
        Q_EMIT dirtyChanged();
        if (m_operations.dirtyChanged)
            m_operations.dirtyChanged(isDirty());
    }
}

void FileEditorPanelViewModel::setTexts(const QString &content, const QString &original)
{
    // Both texts are replaced before any signal goes out, so a listener never sees a new text
    // beside an old original.
    const bool wasDirty = isDirty();
    m_originalContent = original;
    m_content = content;
    Q_EMIT contentChanged();
    if (wasDirty != isDirty()) {
        Q_EMIT dirtyChanged();
        if (m_operations.dirtyChanged)
            m_operations.dirtyChanged(isDirty());
    }
}

void FileEditorPanelViewModel::load()
{
    readText();
}

QCoro::Task<> FileEditorPanelViewModel::readText()
{
    // The panel may be destroyed while the worker reads, so this is checked before any member is
    // touched again.
    QPointer<FileEditorPanelViewModel> self(this);
    // If load() is called again during a read, the first result carries 1 while the counter is at
    // 2, and it is dropped.
    const quint64 generation = ++m_loadGeneration;
    setLoading(true);
    showMessage({});
    setViewMode(ViewMode::Preview);
    m_display->setCursor(1, 1);
    if (!FileCategory::isReadAsText(m_category)) {
        setLoading(false);
        co_return;
    }
    const auto result = co_await QtConcurrent::run(&TextFileLoad::read, m_filePath, lowerExtension() == u"json");
    if (!self || generation != m_loadGeneration)
        co_return;
    // Must come before setLoading(false), whose signal also announces isTextLoaded, isTooLarge and
    // offersModeToggle.
    applyLoad(result);
    refreshSizeText();
    setLoading(false);
}

void FileEditorPanelViewModel::applyLoad(const std::expected<TextFileLoad, TextFileLoadError> &result)
{
    if (!result) {
        // Without a format the emptied text can be neither edited nor saved over the file.
        m_format.reset();
        m_loadError = result.error();
        setTexts({}, {});
    } else {
        m_format = result->format;
        m_loadError.reset();
        setTexts(result->text, result->text);
    }
    Q_EMIT contentReplaced();
}

void FileEditorPanelViewModel::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT loadStateChanged();
    Q_EMIT contentViewChanged();
}

void FileEditorPanelViewModel::setViewMode(ViewMode mode)
{
    if (m_viewMode == mode)
        return;
    m_viewMode = mode;
    Q_EMIT contentViewChanged();
}

bool FileEditorPanelViewModel::save()
{
    // No text was loaded, so nothing is written and no message appears.
    if (!m_format)
        return false;
    // The user's file: kept where a link points and with the mode it had.
    const auto written = AtomicFileWriter::writeBytes(
        m_filePath, m_format->encode(m_content),
        {AtomicFileWriter::Links::Follow, AtomicFileWriter::Folder::MustExist, AtomicFileWriter::FileMode::KeepExisting});
    if (!written) {
        showMessage(errorMessage);
        return false;
    }
    // Only a successful write makes the edited text the new original; after a failure the panel
    // stays dirty.
    setTexts(m_content, m_content);
    showMessage(savedMessage);
    refreshSizeText();
    return true;
}

void FileEditorPanelViewModel::showMessage(const QString &message)
{
    if (m_saveMessage != message) {
        m_saveMessage = message;
        Q_EMIT saveMessageChanged();
    }
    // "Error" stays until another message replaces it; the others fade after a while.
    if (message.isEmpty() || message == errorMessage || !m_operations.after)
        return;
    // Clears the message only if it is still the one showing, and does nothing when the panel is
    // gone by then.
    m_operations.after(messageDuration, [self = QPointer<FileEditorPanelViewModel>(this), message] {
        if (self && self->m_saveMessage == message)
            self->showMessage({});
    });
}

void FileEditorPanelViewModel::toggleMode()
{
    if (!offersModeToggle())
        return;
    setViewMode(m_viewMode == ViewMode::Editor ? ViewMode::Preview : ViewMode::Editor);
}

void FileEditorPanelViewModel::find()
{
    // Rendered Markdown and HTML switch to their text, if it loaded, so the find bar has something to search.
    if (m_viewMode == ViewMode::Preview && isTextLoaded() && isOneOf(lowerExtension(), {"md", "html", "htm"}))
        setViewMode(ViewMode::Editor);
    m_display->requestFind();
}

void FileEditorPanelViewModel::showInFiles()
{
    if (m_operations.showInFiles)
        m_operations.showInFiles();
}

void FileEditorPanelViewModel::revealInFileManager()
{
    if (m_operations.revealInFileManager)
        m_operations.revealInFileManager(m_filePath);
}

void FileEditorPanelViewModel::openWithDefaultApplication()
{
    if (m_operations.openUrl)
        m_operations.openUrl(fileUrl());
}

void FileEditorPanelViewModel::copyPath()
{
    if (m_operations.copyText)
        m_operations.copyText(m_filePath);
    showMessage(I18n::t(QStringLiteral("workspace.files.pathCopied")));
}

void FileEditorPanelViewModel::copyContents()
{
    if (m_operations.copyText)
        m_operations.copyText(m_content);
    showMessage(I18n::t(QStringLiteral("workspace.files.contentsCopied")));
}

void FileEditorPanelViewModel::openLink(const QUrl &url)
{
    // A link the rule does not accept as external is ignored.
    if (const std::optional<QUrl> external = MarkdownLinkRule::externalUrl(url); external && m_operations.openUrl)
        m_operations.openUrl(*external);
}

QUrl FileEditorPanelViewModel::markdownPageUrl(const QString &markdown, bool dark) const
{
    // An empty address tells the view that there is no page to load.
    if (!m_operations.publishPage)
        return {};
    return m_operations.publishPage(MarkdownPreviewPage::build(markdown, dark, freshNonce()));
}

// Run at construction, after a load and after a save, since the size may have changed by then.
void FileEditorPanelViewModel::refreshSizeText()
{
    const QString text = FileEditorFormat::fileSizeString(m_filePath);
    if (m_sizeText == text)
        return;
    m_sizeText = text;
    Q_EMIT sizeTextChanged();
}
