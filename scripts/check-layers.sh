#!/usr/bin/env bash
# Checks that every layer below src/ uses only the layers its DEPENDS names.
#
# A layer is a folder with a CMakeLists.txt calling zorvath_add_layer(); a
# file belongs to the deepest such folder above it. A use is an #include (or
# Q_MOC_INCLUDE) of a file under src/, found beside the including file first
# (so "../Other/X.h" counts) and then from src/; a QML `import Zorvath.…` of a
# layer's URI; or a QML file named by URL in a string, in either quotes
# ("qrc:/qt/qml/Zorvath/…", ":/qt/qml/Zorvath/…",
# "Zorvath/….qml", or "../….qml" beside a QML file), which belongs to the
# layer whose URI path is the longest start of it. Dependencies count
# directly only: a layer names every layer it uses, even one that a
# dependency of it already depends on.
#
# Usage: scripts/check-layers.sh [source tree, by default this checkout]
# Prints `file:line: <layer> uses <other layer> which it does not depend on`
# for each use that breaks this, then a summary; exits 1 if there was any.
set -euo pipefail

ROOT="${1:-$(dirname "${BASH_SOURCE[0]}")/..}"
cd "$ROOT"

# One line per layer: <folder> <name> <URI> <dependency>…
layer_table() {
    local list_file
    find src -mindepth 2 -name CMakeLists.txt | sort | while read -r list_file; do
        awk -v dir="$(dirname "$list_file")" '
            { text = text " " $0 }
            END {
                if (!match(text, /(^|[ \t])zorvath_add_layer\([^)]*\)/)) exit
                call = substr(text, RSTART, RLENGTH)
                sub(/^[ \t]*zorvath_add_layer\(/, "", call)
                sub(/\)$/, "", call)
                count = split(call, words, /[ \t]+/)
                name = ""; uri = ""; deps = ""; key = ""
                for (i = 1; i <= count; i++) {
                    word = words[i]
                    if (word == "") continue
                    if (name == "") { name = word; continue }
                    if (word == "URI" || word == "DEPENDS" || word == "EXCLUDE") { key = word; continue }
                    if (key == "URI") uri = word
                    else if (key == "DEPENDS" && word ~ /^zorvath_/) deps = deps " " substr(word, 9)
                }
                print dir, name, uri deps
            }' "$list_file"
    done
}

# Every file below src/, so that the check below can tell which path exists.
source_files() {
    find src -type f
}

# <file>:<line>:<quote>:<included path> for every #include (or moc's
# Q_MOC_INCLUDE); <quote> is " or <.
includes() {
    local directive='(#[[:space:]]*include[[:space:]]*|Q_MOC_INCLUDE\([[:space:]]*)'
    { grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*$directive[\"<][^\">]+[\">]" src || true; } \
        | sed -E "s/^([^:]+:[0-9]+):[[:space:]]*$directive([\"<])([^\">]+)[\">].*/\\1:\\3:\\4/"
}

# <file>:<line>:<URI> for every QML import of one of our modules.
imports() {
    { grep -rnE --include='*.qml' --include='*.js' '^[[:space:]]*import[[:space:]]+Zorvath\.' src || true; } \
        | sed -E 's/^([^:]+:[0-9]+):[[:space:]]*import[[:space:]]+(Zorvath[A-Za-z0-9_.]*).*/\1:\2/'
}

# <file>:<line>:<URL> for every string that names one of our QML files: by
# its resource URL (in QML, JavaScript or C++), or up the folder tree from a
# QML file.
qml_urls() {
    { grep -rnoE --include='*.qml' --include='*.js' --include='*.h' --include='*.cpp' \
        "[\"']((qrc)?:/+qt/qml/Zorvath/[^\"']*|Zorvath/[^\"']*\.(qml|js))[\"']" src || true
      grep -rnoE --include='*.qml' --include='*.js' "[\"'](\.\./)+[^\"']*\.(qml|js)[\"']" src || true; } \
        | sed -E "s/^([^:]+:[0-9]+):[\"']((qrc)?:\/+qt\/qml\/)?([^\"']*)[\"']\$/\1:\4/"
}

awk -F: '
    # The layer a path belongs to: the one of the deepest folder above it.
    function owner(path,    name, best, best_length) {
        best = ""; best_length = 0
        for (name in layer_dir)
            if (index(path, layer_dir[name] "/") == 1 && length(layer_dir[name]) > best_length) {
                best = name; best_length = length(layer_dir[name])
            }
        return best
    }
    # The layer whose module holds a resource URL: the longest URI path it starts with.
    function module_of_url(url,    uri, best, best_length) {
        best = ""; best_length = 0
        for (uri in uri_path)
            if (index(url, uri_path[uri] "/") == 1 && length(uri_path[uri]) > best_length) {
                best = layer_of_uri[uri]; best_length = length(uri_path[uri])
            }
        return best
    }
    function folder(path) {
        return sub(/\/[^\/]*$/, "", path) ? path : "."
    }
    # The path with its "." and ".." parts taken out, as text.
    function normalized(path,    count, parts, kept, i, result) {
        count = split(path, parts, "/"); kept = 0
        for (i = 1; i <= count; i++) {
            if (parts[i] == "" || parts[i] == ".") continue
            if (parts[i] == ".." && kept > 0 && stack[kept] != "..") { kept--; continue }
            stack[++kept] = parts[i]
        }
        result = ""
        for (i = 1; i <= kept; i++) result = result (i > 1 ? "/" : "") stack[i]
        return result
    }
    # The file a directive includes, as the compiler finds it: a quoted name
    # beside the including file first, then any from src/.
    function included(file, quote, path,    beside) {
        if (quote == "\"") {
            beside = normalized(folder(file) "/" path)
            if (beside in exists) return beside
        }
        return ("src/" path) in exists ? "src/" path : ""
    }
    function check(file, line, used,    user) {
        user = owner(file)
        if (user == "" || used == "" || used == user || ((user, used) in depends)) return
        printf "%s:%s: %s uses %s which it does not depend on\n", file, line, user, used
        violations++
    }
    FILENAME == ARGV[1] {
        count = split($0, fields, " ")
        layer_dir[fields[2]] = fields[1]
        layer_of_uri[fields[3]] = fields[2]
        uri_path[fields[3]] = fields[3]; gsub(/\./, "/", uri_path[fields[3]])
        for (i = 4; i <= count; i++) depends[fields[2], fields[i]] = 1
        layers++
        next
    }
    FILENAME == ARGV[2] { exists[$0] = 1; next }
    FILENAME == ARGV[3] {
        path = included($1, $3, $4)
        if (path != "") { includes_checked++; check($1, $2, owner(path)) }
        next
    }
    FILENAME == ARGV[4] { if ($3 in layer_of_uri) { imports_checked++; check($1, $2, layer_of_uri[$3]) }; next }
    FILENAME == ARGV[5] {
        used = index($3, "../") == 1 ? owner(normalized(folder($1) "/" $3)) : module_of_url($3)
        if (used != "") { urls_checked++; check($1, $2, used) }
    }
    END {
        printf "check-layers: %d layers, %d includes, %d imports and %d QML URLs checked, %d violations\n",
            layers, includes_checked, imports_checked, urls_checked, violations
        exit (violations > 0)
    }' <(layer_table) <(source_files) <(includes) <(imports) <(qml_urls)
