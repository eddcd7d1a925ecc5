/*
 * Maps file extensions to kinds, icon names and labels, and formats playing times. The icon
 * functions reduce a URL or path to its lower-case last extension and pass it to iconFor with a
 * table of their own, so the same file can get different symbols in different places. The disk is
 * consulted just where a folder must be told from a file.
 */
#include "Features/Chat/Models/MessageFileKinds.h"

#include <QFileInfo>
#include <QStringList>

#include <cmath>
#include <initializer_list>
#include <limits>

namespace MessageFileKinds {

namespace {

// The lists do not own their elements: a table written in a call lives until that call ends, so
// rows must not be kept.
struct IconRow
{
    std::initializer_list<const char *> extensions;
    const char *symbol;
};

// Taking the URL's path first drops a query or fragment. Just the last suffix counts: "a.tar.gz"
// gives "gz", and a name without a dot gives an empty string, which matches no list.
QString lowerExtension(const QUrl &url)
{
    return QFileInfo(url.path()).suffix().toLower();
}

bool listed(const QString &extension, std::initializer_list<const char *> extensions)
{
    for (const char *candidate : extensions) {
        if (extension == QLatin1String(candidate))
            return true;
    }
    return false;
}

// Rows are tried in order and the first match wins, so an extension listed twice would take the
// earlier symbol. Extensions in the tables must be lower case, as the comparison is exact.
QString iconFor(const QString &extension, std::initializer_list<IconRow> table, const char *fallback)
{
    for (const IconRow &row : table) {
        if (listed(extension, row.extensions))
            return QString::fromLatin1(row.symbol);
    }
    return QString::fromLatin1(fallback);
}

// Shared by thumbnailKind and previewIsImage; fileChipIcon has a shorter list of its own, without
// "bmp", "tiff" and "svg".
constexpr std::initializer_list<const char *> imageExtensions{"jpg", "jpeg", "png", "gif", "bmp",
                                                              "webp", "heic", "tiff", "svg"};

// A URL that is not a local file never counts as a folder, whatever it points at.
bool isDirectory(const QUrl &url)
{
    return url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir();
}

} // namespace

// Goes by the extension alone, so a folder named "a.png" is an Image here although previewIsImage
// refuses it.
ThumbnailKind thumbnailKind(const QUrl &url)
{
    const QString extension = lowerExtension(url);
    if (listed(extension, imageExtensions))
        return ThumbnailKind::Image;
    if (listed(extension, {"mp4", "mov", "avi", "mkv", "webm", "m4v"}))
        return ThumbnailKind::Video;
    if (listed(extension, {"mp3", "wav", "m4a", "aac", "flac", "ogg", "wma", "aiff"}))
        return ThumbnailKind::Audio;
    return ThumbnailKind::Other;
}

// Images, video and audio have no row here and get the fallback symbol.
QString thumbnailIcon(const QUrl &url)
{
    return iconFor(lowerExtension(url),
                   {
                       {{"pdf"}, "doc.fill"},
                       {{"doc", "docx"}, "doc.text.fill"},
                       {{"xls", "xlsx", "csv"}, "tablecells.fill"},
                       {{"ppt", "pptx"}, "rectangle.fill.on.rectangle.fill"},
                       {{"zip", "rar", "7z", "tar", "gz"}, "archivebox.fill"},
                       {{"json", "xml", "yaml", "yml", "toml", "ini", "env", "conf", "properties"}, "curlybraces"},
                       {{"md", "txt", "log"}, "doc.plaintext"},
                       {{"xmind"}, "brain.head.profile"},
                       {{"py", "js", "ts", "swift", "java", "go", "rs", "c", "cpp", "h", "rb", "php", "sh", "sql", "r",
                         "jsx", "tsx", "vue"},
                        "chevron.left.forwardslash.chevron.right"},
                       {{"html", "htm", "css", "scss"}, "globe"},
                       {{"ipynb"}, "book.closed.fill"},
                   },
                   "doc.fill");
}

bool previewIsImage(const QUrl &url)
{
    return !isDirectory(url) && listed(lowerExtension(url), imageExtensions);
}

QString previewIcon(const QUrl &url)
{
    return iconFor(lowerExtension(url),
                   {
                       {{"pdf"}, "doc.fill"},
                       {{"doc", "docx"}, "doc.text.fill"},
                       {{"xls", "xlsx", "csv"}, "tablecells.fill"},
                       {{"ppt", "pptx"}, "rectangle.fill.on.rectangle.fill"},
                       {{"mp3", "wav", "m4a", "aac", "flac"}, "music.note"},
                       {{"mp4", "mov", "avi", "mkv", "webm"}, "film.fill"},
                   },
                   "doc.fill");
}

QString previewTypeLabel(const QUrl &url)
{
    if (isDirectory(url))
        return QStringLiteral("FOLDER");
    // Trimming makes an extension of nothing but spaces count as none, which gives "FILE".
    const QString extension = QFileInfo(url.path()).suffix().trimmed();
    return extension.isEmpty() ? QStringLiteral("FILE") : extension.toUpper();
}

QString fileChipIcon(const QString &path)
{
    return iconFor(QFileInfo(path).suffix().toLower(),
                   {
                       {{"pdf"}, "doc.richtext"},
                       {{"xlsx", "xls", "csv", "numbers"}, "tablecells"},
                       {{"doc", "docx", "pages", "md", "txt", "rtf"}, "doc.text"},
                       {{"png", "jpg", "jpeg", "gif", "webp", "heic"}, "photo"},
                       {{"pptx", "ppt", "key"}, "rectangle.on.rectangle"},
                       {{"zip", "tar", "gz"}, "archivebox"},
                       {{"mp4", "mov"}, "film"},
                       {{"mp3", "wav", "m4a"}, "waveform"},
                   },
                   "doc");
}

// The range is tested before the cast, since converting a double that does not fit into qint64 is
// undefined. The largest qint64 rounds up to 2^63 as a double, so the comparison has to be >= to
// keep 2^63 itself out.
QString mediaTime(double seconds)
{
    // Beyond qint64 the seconds cannot be counted; shown as the empty time.
    if (!std::isfinite(seconds) || seconds < 0 || seconds >= double(std::numeric_limits<qint64>::max()))
        return QStringLiteral("0:00");
    // The fraction is cut off, not rounded: 3725.8 becomes 3725, which is 62 minutes and 5
    // seconds, shown as "62:05".
    const auto whole = static_cast<qint64>(seconds);
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

} // namespace MessageFileKinds
