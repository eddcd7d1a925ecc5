/*
 * Maps a file extension to a language family, and the family to an ordered list of compiled
 * highlighting rules. The patterns sit in plain tables; the first time a thread asks, the tables
 * of all families are compiled into that thread's own set, and callers get references into it.
 * Since later rules paint over earlier ones, a rule's position in its table is part of its
 * meaning: a word listed under two roles ends with the later one. The extension map, in contrast,
 * is built once and shared by all threads.
 */
#include "Features/FileEditor/Syntax/SyntaxRules.h"

#include <QHash>

#include <array>

namespace SyntaxRules {
namespace {

using R = SyntaxRole;
// Option bits under short names, to keep the tables readable. They combine with |, as the
// Dockerfile rule does with ci | lines.
constexpr int ci = SyntaxRule::CaseInsensitive;
// Patterns that span lines use [\s\S], which takes line ends by itself; that is why the
// triple-quoted Python rules work with no option set.
constexpr int dot = SyntaxRule::DotMatchesLineEnds;
// Needed by rules that start with ^: without it the anchor matches only at the very start of the
// text, so only a first line could match.
constexpr int lines = SyntaxRule::AnchorsMatchLines;

// One table row, kept as plain data until compiled() turns it into a SyntaxRule.
struct Spec
{
    // Not owned: every row points at a string literal, which lives as long as the program.
    const char *pattern;
    SyntaxRole role;
    // Rows that leave this out match case-sensitively, with the dot stopping at a line end.
    int options = 0;
};

// Patterns shared by many lists.
constexpr const char *blockComment = R"re(/\*[\s\S]*?\*/)re";
// Must not be combined with the dot option: the dot has to stop at the line end, or one comment
// would paint the rest of the text.
constexpr const char *lineComment = R"re(//.*)re";
constexpr const char *hashComment = R"re(#.*)re";
// A backslash takes the next character with it, so "a\"b" is one string and does not end at the
// inner quote. Line ends are allowed between the quotes.
constexpr const char *doubleQuoted = R"re("(?:[^"\\]|\\.)*")re";
constexpr const char *singleQuoted = R"re('(?:[^'\\]|\\.)*')re";
constexpr const char *backquoted = R"re(`(?:[^`\\]|\\.)*`)re";
// Takes 1_000.5e-3 as one number: digits with underscores, a dot, more digits, then a signed
// exponent. The leading word boundary leaves the digit in a name such as v2 alone.
constexpr const char *number = R"re(\b(?:0[xXoObB])?[0-9][0-9_]*\.?[0-9_]*(?:[eE][+-]?[0-9]+)?\b)re";
// The bracket is only looked at, not taken: in print(x) just the name print is painted.
constexpr const char *call = R"re(\b\w+(?=\())re";
constexpr const char *decorator = R"re(@\w+)re";

// The word boundaries keep "in" from matching inside "index". TypeScript has its own, longer list,
// so a word added here does not reach it.
const char *const jsKeywords =
    R"re(\b(?:function|var|let|const|if|else|for|while|do|switch|case|default|return|break|continue|throw|try|catch|finally|new|delete|typeof|instanceof|in|of|class|extends|super|import|export|from|as|default|async|await|yield|this|void)\b)re";

// Builds the table of one family afresh on each call; only compiled() asks for it, once per family
// and thread. The switch has no default label, so a compiler can warn when a new family has no
// case.
QList<Spec> specs(Family family)
{
    switch (family) {
    // The triple-quoted rules are needed beside doubleQuoted, which would read """a "b" c""" as
    // four short strings and leave the b unpainted. Painting those again afterwards changes
    // nothing, as the role is the same.
    case Family::Python:
        return {{hashComment, R::Comment},
                {R"re("""[\s\S]*?""")re", R::String},
                {R"re('''[\s\S]*?''')re", R::String},
                {doubleQuoted, R::String},
                {singleQuoted, R::String},
                {number, R::Number},
                {R"re(\b(?:def|class|if|elif|else|for|while|return|import|from|as|try|except|finally|with|raise|yield|lambda|pass|break|continue|and|or|not|in|is|async|await|global|nonlocal|del|assert)\b)re", R::Keyword},
                {R"re(\b(?:True|False|None|self|cls)\b)re", R::Constant},
                {R"re(\b(?:int|float|str|bool|list|dict|tuple|set|bytes|object|type|Exception)\b)re", R::Type},
                {decorator, R::Function},
                {call, R::Function}};
    // The hash rule paints directives such as #if and #available as keywords, sign included, over
    // the Keyword role that "if" alone already had.
    case Family::Swift:
        return {{blockComment, R::Comment, dot},
                {lineComment, R::Comment},
                {doubleQuoted, R::String},
                {number, R::Number},
                {R"re(\b(?:func|var|let|if|else|guard|switch|case|default|for|while|repeat|return|import|class|struct|enum|protocol|extension|init|deinit|self|super|throw|throws|try|catch|do|break|continue|where|in|as|is|typealias|associatedtype|async|await|actor|some|any|macro)\b)re", R::Keyword},
                {R"re(\b(?:true|false|nil|Self)\b)re", R::Constant},
                {R"re(\b(?:String|Int|Double|Float|Bool|Array|Dictionary|Optional|Set|Result|Void|Any|AnyObject|Error|Codable|Hashable|Equatable|Identifiable|View|State|Binding|Published|ObservableObject|EnvironmentObject)\b)re", R::Type},
                {decorator, R::Function},
                {R"re(#\w+)re", R::Keyword},
                {call, R::Function}};
    case Family::JavaScript:
        return {{blockComment, R::Comment, dot},
                {lineComment, R::Comment},
                {backquoted, R::String},
                {doubleQuoted, R::String},
                {singleQuoted, R::String},
                {number, R::Number},
                {jsKeywords, R::Keyword},
                {R"re(\b(?:true|false|null|undefined|NaN|Infinity)\b)re", R::Constant},
                {R"re(\b(?:Array|Object|String|Number|Boolean|Function|Promise|Map|Set|RegExp|Error|Date|Math|JSON|console)\b)re", R::Type},
                {call, R::Function}};
    // "void" is in both the keyword and the type list and ends as Type, because the type rule
    // comes later. In the JavaScript table it stays a keyword.
    case Family::TypeScript:
        return {{blockComment, R::Comment, dot},
                {lineComment, R::Comment},
                {backquoted, R::String},
                {doubleQuoted, R::String},
                {singleQuoted, R::String},
                {number, R::Number},
                {R"re(\b(?:function|var|let|const|if|else|for|while|do|switch|case|default|return|break|continue|throw|try|catch|finally|new|delete|typeof|instanceof|in|of|class|extends|super|import|export|from|as|default|async|await|yield|this|void|type|interface|enum|namespace|declare|abstract|implements|readonly|keyof|infer)\b)re", R::Keyword},
                {R"re(\b(?:true|false|null|undefined|NaN|Infinity)\b)re", R::Constant},
                {R"re(\b(?:string|number|boolean|any|unknown|never|void|object|symbol|bigint|Array|Object|Promise|Map|Set|Record|Partial|Required|Omit|Pick)\b)re", R::Type},
                {call, R::Function}};
    case Family::Json:
        return {{R"re("(?:[^"\\]|\\.)*"(?=\s*:))re", R::Function},
                {doubleQuoted, R::String},
                {number, R::Number},
                {R"re(\b(?:true|false|null)\b)re", R::Constant}};
    // Raw strings get their own pattern because Go knows no escapes between backquotes: a
    // backslash just before the closing backquote must not keep the string open, as the shared
    // backquoted pattern would.
    case Family::Go:
        return {{blockComment, R::Comment, dot},
                {lineComment, R::Comment},
                {R"re(`[^`]*`)re", R::String},
                {doubleQuoted, R::String},
                {singleQuoted, R::String},
                {number, R::Number},
                {R"re(\b(?:func|var|const|if|else|for|range|switch|case|default|return|break|continue|go|defer|select|chan|map|struct|interface|type|package|import|fallthrough|goto)\b)re", R::Keyword},
                {R"re(\b(?:true|false|nil|iota)\b)re", R::Constant},
                {R"re(\b(?:int|int8|int16|int32|int64|uint|uint8|uint16|uint32|uint64|float32|float64|complex64|complex128|string|bool|byte|rune|error|any)\b)re", R::Type},
                {call, R::Function}};
    // A method name may end in ? or !, which are not word characters, so the last rule lets one
    // stand before the bracket: in save!(x) it paints save. The @ rule takes one or two signs, for
    // instance and class variables.
    case Family::Ruby:
        return {{hashComment, R::Comment},
                {doubleQuoted, R::String},
                {singleQuoted, R::String},
                {number, R::Number},
                {R"re(\b(?:def|class|module|if|elsif|else|unless|while|until|for|do|end|return|break|next|yield|begin|rescue|ensure|raise|require|include|extend|attr_accessor|attr_reader|attr_writer|puts|print|lambda|proc)\b)re", R::Keyword},
                {R"re(\b(?:true|false|nil|self)\b)re", R::Constant},
                {R"re(:[a-zA-Z_]\w*)re", R::Constant},
                {R"re(@{1,2}\w+)re", R::Type},
                {R"re(\b\w+(?=[?!]?\())re", R::Function}};
    // The attribute rule comes last so that a whole attribute has one role: in #[repr(u8)] the u8
    // is first painted as Type and then covered. It stops at the first closing square bracket.
    case Family::Rust:
        return {{blockComment, R::Comment, dot},
                {lineComment, R::Comment},
                {doubleQuoted, R::String},
                {singleQuoted, R::String},
                {number, R::Number},
                {R"re(\b(?:fn|let|mut|if|else|match|for|while|loop|return|break|continue|struct|enum|impl|trait|type|use|mod|pub|crate|self|super|where|async|await|move|unsafe|extern|const|static|ref|as|in|dyn|macro_rules)\b)re", R::Keyword},
                {R"re(\b(?:true|false|None|Some|Ok|Err|Self)\b)re", R::Constant},
                {R"re(\b(?:i8|i16|i32|i64|i128|isize|u8|u16|u32|u64|u128|usize|f32|f64|bool|char|str|String|Vec|Option|Result|Box|Rc|Arc|HashMap|HashSet)\b)re", R::Type},
                {call, R::Function},
                {R"re(#\[.*?\])re", R::Function}};
    // The variable rules follow the string rules, so $HOME inside double quotes still stands out.
    // The second one takes a single character after the dollar sign, so of $10 it paints $1, which
    // is also how the shell reads it.
    case Family::Shell:
        return {{hashComment, R::Comment},
                {doubleQuoted, R::String},
                {singleQuoted, R::String},
                {number, R::Number},
                {R"re(\b(?:if|then|else|elif|fi|for|while|do|done|case|esac|in|function|return|exit|local|export|source|alias|unalias|set|unset|readonly|shift|eval|exec|trap)\b)re", R::Keyword},
                {R"re(\$\{?[a-zA-Z_]\w*\}?)re", R::Type},
                {R"re(\$[0-9#?@*!$-])re", R::Type},
                {call, R::Function}};
    // A directive is painted to its line end, covering strings and numbers found before, while the
    // lists after it paint their own words again. Of the words listed twice, "auto" ends as Type
    // and "nullptr" as Constant, each by the later rule.
    case Family::C:
        return {{blockComment, R::Comment, dot},
                {lineComment, R::Comment},
                {doubleQuoted, R::String},
                {singleQuoted, R::String},
                {number, R::Number},
                {R"re(#\s*(?:include|define|ifdef|ifndef|endif|pragma|if|else|elif|undef|error|warning)\b.*)re", R::Function},
                {R"re(\b(?:if|else|for|while|do|switch|case|default|return|break|continue|struct|union|enum|typedef|sizeof|static|extern|inline|const|volatile|register|auto|void|goto|class|public|private|protected|virtual|override|template|typename|namespace|using|new|delete|try|catch|throw|noexcept|constexpr|nullptr|this|operator)\b)re", R::Keyword},
                {R"re(\b(?:int|char|short|long|float|double|unsigned|signed|bool|size_t|string|vector|map|set|auto|wchar_t|int8_t|int16_t|int32_t|int64_t|uint8_t|uint16_t|uint32_t|uint64_t)\b)re", R::Type},
                {R"re(\b(?:true|false|NULL|nullptr|TRUE|FALSE)\b)re", R::Constant},
                {call, R::Function}};
    // Serves Kotlin files too, hence words such as fun, val and when. "void" is listed twice and
    // ends as Type.
    case Family::Java:
        return {{blockComment, R::Comment, dot},
                {lineComment, R::Comment},
                {doubleQuoted, R::String},
                {singleQuoted, R::String},
                {number, R::Number},
                {R"re(\b(?:if|else|for|while|do|switch|case|default|return|break|continue|class|interface|extends|implements|new|this|super|import|package|public|private|protected|static|final|abstract|synchronized|volatile|transient|native|try|catch|finally|throw|throws|void|enum|instanceof|assert|when|fun|val|var|data|object|companion|override|open|sealed|suspend|inline|reified|lateinit|by|constructor|init)\b)re", R::Keyword},
                {R"re(\b(?:true|false|null|it)\b)re", R::Constant},
                {R"re(\b(?:int|long|short|byte|float|double|char|boolean|String|Integer|Long|Float|Double|Boolean|Object|List|Map|Set|Array|ArrayList|HashMap|void|Void|Any|Unit|Nothing|Int)\b)re", R::Type},
                {decorator, R::Function},
                {call, R::Function}};
    // A tag is painted in pieces so that its attributes keep their own roles: <a href="x"> gives
    // <a as Tag, href as Attr, "x" as String and > as Tag.
    case Family::Html:
        return {{R"re(<!--[\s\S]*?-->)re", R::Comment, dot},
                {doubleQuoted, R::String},
                {singleQuoted, R::String},
                {R"re(</?\w+)re", R::Tag},
                {R"re(/?>)re", R::Tag},
                {R"re(\b[a-zA-Z-]+(?=\s*=))re", R::Attr}};
    // The hex colour rule must stay after the selector rule: #fff fits both and ends as Constant.
    // #123 is no selector here, since a selector needs a letter or underscore after its sign.
    case Family::Css:
        return {{blockComment, R::Comment, dot},
                {lineComment, R::Comment},
                {doubleQuoted, R::String},
                {singleQuoted, R::String},
                {number, R::Number},
                {R"re([.#][a-zA-Z_][\w-]*)re", R::Tag},
                {R"re(@[a-zA-Z][\w-]*)re", R::Keyword},
                {R"re(\b[a-zA-Z-]+(?=\s*:))re", R::Function},
                {R"re(#[0-9a-fA-F]{3,8}\b)re", R::Constant},
                {R"re(\$[a-zA-Z_][\w-]*)re", R::Type}};
    // The word lists ignore case, so select and SELECT look alike. An underscore is a word
    // character, so TIMESTAMP is not found as a type inside CURRENT_TIMESTAMP.
    case Family::Sql:
        return {{R"re(--.*)re", R::Comment},
                {blockComment, R::Comment, dot},
                {singleQuoted, R::String},
                {doubleQuoted, R::String},
                {number, R::Number},
                {R"re(\b(?:SELECT|FROM|WHERE|INSERT|INTO|VALUES|UPDATE|SET|DELETE|CREATE|TABLE|DROP|ALTER|ADD|INDEX|JOIN|LEFT|RIGHT|INNER|OUTER|ON|AND|OR|NOT|IN|IS|NULL|AS|ORDER|BY|GROUP|HAVING|LIMIT|OFFSET|UNION|DISTINCT|EXISTS|BETWEEN|LIKE|CASE|WHEN|THEN|ELSE|END|BEGIN|COMMIT|ROLLBACK|PRIMARY|KEY|FOREIGN|REFERENCES|UNIQUE|DEFAULT|CHECK|CONSTRAINT|VIEW|TRIGGER|FUNCTION|PROCEDURE|GRANT|REVOKE|WITH|RECURSIVE)\b)re", R::Keyword, ci},
                {R"re(\b(?:INT|INTEGER|VARCHAR|TEXT|BOOLEAN|BOOL|DATE|TIMESTAMP|FLOAT|DOUBLE|DECIMAL|NUMERIC|CHAR|BLOB|SERIAL|BIGINT|SMALLINT|REAL)\b)re", R::Type, ci},
                {R"re(\b(?:COUNT|SUM|AVG|MIN|MAX|COALESCE|IFNULL|NULLIF|CAST|CONVERT|CONCAT|LENGTH|SUBSTR|TRIM|UPPER|LOWER|NOW|CURRENT_TIMESTAMP)\b)re", R::Function, ci}};
    // A key counts only as the first thing on its line, after optional spaces, and the colon
    // itself stays unpainted.
    case Family::Yaml:
        return {{hashComment, R::Comment},
                {doubleQuoted, R::String},
                {singleQuoted, R::String},
                {number, R::Number},
                {R"re(^\s*[\w.-]+(?=\s*:))re", R::Function, lines},
                {R"re(\b(?:true|false|yes|no|null|~)\b)re", R::Constant, ci}};
    // A section header must open its line, so the brackets in "list = [1]" are not taken for one.
    case Family::Config:
        return {{hashComment, R::Comment},
                {R"re(;.*)re", R::Comment},
                {doubleQuoted, R::String},
                {singleQuoted, R::String},
                {number, R::Number},
                {R"re(^\s*\[.*?\])re", R::Tag, lines},
                {R"re(^\s*[\w.-]+(?=\s*=))re", R::Function, lines},
                {R"re(\b(?:true|false)\b)re", R::Constant, ci}};
    // Inline code must end on the line it starts on, while a fenced block may run over many lines
    // up to the next three backquotes.
    case Family::Markdown:
        return {{R"re(^#{1,6}\s+.*$)re", R::Heading, lines},
                {R"re(\*\*(?:[^*]|\*(?!\*))+\*\*)re", R::Keyword},
                {R"re(\*(?:[^*])+\*)re", R::Constant},
                {R"re(`[^`\n]+`)re", R::String},
                {R"re(```[\s\S]*?```)re", R::String, dot},
                {R"re(^\s*[-*+]\s)re", R::Tag, lines},
                {R"re(^\s*\d+\.\s)re", R::Tag, lines},
                {R"re(\[([^\]]*)\]\([^)]*\))re", R::Function}};
    case Family::Lua:
        return {{R"re(--\[\[[\s\S]*?\]\])re", R::Comment, dot},
                {R"re(--.*)re", R::Comment},
                {R"re(\[\[[\s\S]*?\]\])re", R::String, dot},
                {doubleQuoted, R::String},
                {singleQuoted, R::String},
                {number, R::Number},
                {R"re(\b(?:and|break|do|else|elseif|end|for|function|if|in|local|not|or|repeat|return|then|until|while|goto)\b)re", R::Keyword},
                {R"re(\b(?:true|false|nil)\b)re", R::Constant},
                {call, R::Function}};
    // An instruction counts only where it opens a line, in either case, so the word "run" within a
    // command stays plain.
    case Family::Dockerfile:
        return {{hashComment, R::Comment},
                {doubleQuoted, R::String},
                {singleQuoted, R::String},
                {R"re(^\s*(?:FROM|RUN|CMD|LABEL|MAINTAINER|EXPOSE|ENV|ADD|COPY|ENTRYPOINT|VOLUME|USER|WORKDIR|ARG|ONBUILD|STOPSIGNAL|HEALTHCHECK|SHELL|AS)\b)re", R::Keyword, ci | lines},
                {R"re(\$\{?[a-zA-Z_]\w*\}?)re", R::Type}};
    // A target has to start in the first column, which keeps out recipe lines, as those begin with
    // a tab. A variable is painted whole in both bracket forms, $(CC) and ${CC}.
    case Family::Makefile:
        return {{hashComment, R::Comment},
                {doubleQuoted, R::String},
                {singleQuoted, R::String},
                {R"re(^[a-zA-Z_][\w.-]*(?=\s*:))re", R::Tag, lines},
                {R"re(\$[({][^)}]+[)}])re", R::Type},
                {R"re(\b(?:ifeq|ifneq|ifdef|ifndef|else|endif|include|define|endef|override|export|unexport|vpath|PHONY)\b)re", R::Keyword}};
    // Leaves the switch for the general list below it.
    case Family::Fallback:
        break;
    }
    // With the language unknown, both // and # start a comment, and no words are listed as
    // keywords or types.
    return {{blockComment, R::Comment, dot},
            {lineComment, R::Comment},
            {hashComment, R::Comment},
            {doubleQuoted, R::String},
            {singleQuoted, R::String},
            {number, R::Number}};
}

// Relies on Fallback being the last enumerator: a family added after it would have an index beyond
// the array.
constexpr std::size_t familyCount = std::size_t(Family::Fallback) + 1;

// One compiled set per thread: a pattern is not matched from two threads at once.
const std::array<QList<SyntaxRule>, familyCount> &compiled()
{
    // The first call in a thread compiles every family, and later calls return the same lists.
    // They are destroyed with their thread, so a reference must not outlive it or be handed to
    // another thread.
    thread_local const std::array<QList<SyntaxRule>, familyCount> lists = [] {
        std::array<QList<SyntaxRule>, familyCount> result;
        for (std::size_t index = 0; index < familyCount; ++index) {
            // The position in the array is the enumerator's value, which lets rules() index it
            // directly; rules are appended in table order to keep their precedence.
            for (const Spec &spec : specs(Family(index)))
                result[index].append(SyntaxRule::make(QString::fromUtf8(spec.pattern), spec.role, spec.options));
        }
        return result;
    }();
    return lists;
}

} // namespace

// Ignores case, so "H" gives C, and answers Fallback for an extension it does not know. The keys
// have no leading dot: ".py" would not be found.
Family family(const QString &extension)
{
    static const QHash<QString, Family> families = [] {
        QHash<QString, Family> result;
        // Inserting a key again replaces its family, so an extension listed twice would belong to
        // the later line.
        const auto add = [&result](Family family, std::initializer_list<const char *> extensions) {
            for (const char *extension : extensions)
                result.insert(QString::fromLatin1(extension), family);
        };
        add(Family::Python, {"py"});
        add(Family::Swift, {"swift"});
        add(Family::JavaScript, {"js", "jsx"});
        add(Family::TypeScript, {"ts", "tsx"});
        add(Family::Json, {"json"});
        add(Family::Go, {"go"});
        add(Family::Ruby, {"rb"});
        add(Family::Rust, {"rs"});
        add(Family::Shell, {"sh", "bash", "zsh"});
        add(Family::C, {"c", "cpp", "h", "hpp"});
        add(Family::Java, {"java", "kt"});
        add(Family::Html, {"html", "xml"});
        add(Family::Css, {"css", "scss"});
        add(Family::Sql, {"sql"});
        add(Family::Yaml, {"yaml", "yml"});
        add(Family::Config, {"toml", "ini", "cfg", "conf"});
        add(Family::Markdown, {"md"});
        add(Family::Lua, {"lua"});
        // No path is taken apart here: a file named just Dockerfile or Makefile gets its rules
        // only if the caller passes that name as the extension.
        add(Family::Dockerfile, {"dockerfile"});
        add(Family::Makefile, {"makefile"});
        return result;
    }();
    return families.value(extension.toLower(), Family::Fallback);
}

// The index is not checked, so the value must be a real enumerator. The list returned belongs to
// the calling thread.
const QList<SyntaxRule> &rules(Family family)
{
    return compiled()[std::size_t(family)];
}

// Falls back to the general list for an unknown extension, so the caller always gets rules.
const QList<SyntaxRule> &rules(const QString &extension)
{
    return rules(family(extension));
}

} // namespace SyntaxRules
