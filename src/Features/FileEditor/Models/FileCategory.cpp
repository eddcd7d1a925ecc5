/*
 * Sorts files into kinds and names their language from the extension, using two fixed lookup
 * tables. A path goes through extension() first, and its result is what detect() and
 * languageName() expect; isReadAsText() then judges the kind. The tables are separate, so a new
 * extension may need an entry in both. File contents are never opened.
 */
#include "Features/FileEditor/Models/FileCategory.h"

#include <QFileInfo>
#include <QHash>

using namespace Qt::StringLiterals;

namespace FileCategory {
namespace {

const QHash<QString, Kind> &categories()
{
    static const QHash<QString, Kind> table = [] {
        QHash<QString, Kind> result;
        // Extensions must be listed in lower case, because detect() lowers its argument before the
        // lookup. One listed twice would take the kind added last.
        const auto add = [&result](Kind kind, std::initializer_list<const char *> extensions) {
            for (const char *extension : extensions)
                result.insert(QString::fromLatin1(extension), kind);
        };
        add(Kind::TextFile, {"txt", "yaml", "yml", "csv", "log", "ini", "cfg", "conf", "toml"});
        add(Kind::CodeFile, {"md", "py", "swift", "js", "ts", "jsx", "tsx", "json", "go", "rb", "rs", "sh", "bash", "zsh",
                             "c", "cpp", "h", "hpp", "java", "kt", "lua", "r", "sql", "html", "css", "scss", "xml",
                             "dockerfile", "makefile"});
        // Sound and video share one kind.
        add(Kind::MediaFile, {"mp3", "wav", "m4a", "aac", "flac", "ogg", "aiff", "mp4", "mov", "avi", "mkv", "m4v", "webm"});
        add(Kind::ImageFile, {"png", "jpg", "jpeg", "gif", "bmp", "tiff", "svg", "webp", "ico", "heic"});
        return result;
    }();
    return table;
}

const QHash<QString, QString> &languages()
{
    // Keys are lower case here too, for the lookup in languageName().
    static const QHash<QString, QString> table{
        {u"py"_s, u"Python"_s},       {u"swift"_s, u"Swift"_s},      {u"js"_s, u"JavaScript"_s},
        {u"ts"_s, u"TypeScript"_s},   {u"jsx"_s, u"JSX"_s},          {u"tsx"_s, u"TSX"_s},
        {u"json"_s, u"JSON"_s},       {u"go"_s, u"Go"_s},            {u"rb"_s, u"Ruby"_s},
        {u"rs"_s, u"Rust"_s},         {u"sh"_s, u"Shell"_s},         {u"bash"_s, u"Shell"_s},
        {u"zsh"_s, u"Shell"_s},       {u"c"_s, u"C"_s},              {u"cpp"_s, u"C++"_s},
        {u"hpp"_s, u"C++"_s},         {u"h"_s, u"C/C++ Header"_s},   {u"java"_s, u"Java"_s},
        {u"kt"_s, u"Kotlin"_s},       {u"lua"_s, u"Lua"_s},          {u"r"_s, u"R"_s},
        {u"sql"_s, u"SQL"_s},         {u"html"_s, u"HTML"_s},        {u"css"_s, u"CSS"_s},
        {u"scss"_s, u"SCSS"_s},       {u"xml"_s, u"XML"_s},          {u"md"_s, u"Markdown"_s},
        {u"txt"_s, u"Plain Text"_s},  {u"yaml"_s, u"YAML"_s},        {u"yml"_s, u"YAML"_s},
        {u"toml"_s, u"TOML"_s},       {u"ini"_s, u"Config"_s},       {u"cfg"_s, u"Config"_s},
        {u"conf"_s, u"Config"_s},     {u"csv"_s, u"CSV"_s},          {u"log"_s, u"Log"_s},
        {u"dockerfile"_s, u"Dockerfile"_s}, {u"makefile"_s, u"Makefile"_s},
    };
    return table;
}

} // namespace

QString extension(const QString &path)
{
    // The file name is cut out first, so a dot in a folder name does not count: "a.b/notes" has no
    // extension.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "archive.tar.gz" gives "gz" and ".profile" gives "profile"; a name without a dot, or ending
    // in one, gives an empty text.
    return dot < 0 ? QString() : name.mid(dot + 1);
}

Kind detect(const QString &extension)
{
    // An extension missing from the table, the empty one included, becomes OtherFile, which
    // isReadAsText() turns down.
    return categories().value(extension.toLower(), Kind::OtherFile);
}

QString languageName(const QString &extension)
{
    const QString lower = extension.toLower();
    // "PY" is found as "py" and gives "Python"; "png" has no entry and gives "PNG".
    return languages().value(lower, extension.toUpper());
}

bool isReadAsText(Kind kind)
{
    return kind == Kind::TextFile || kind == Kind::CodeFile;
}

} // namespace FileCategory
