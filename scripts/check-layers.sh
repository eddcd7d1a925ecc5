#!/usr/bin/env bash
# Checks that every layer below src/ uses only the layers its DEPENDS names.
#
# A layer is a folder with a CMakeLists.txt calling zorvath_add_layer(); a
# file belongs to the deepest such folder above it. A use is an #include (or
# Q_MOC_INCLUDE) of a path under src/, or a QML `import Zorvath.…` of a
# layer's URI. Dependencies count directly only: a layer names every layer it
# uses, even one that a dependency of it already depends on.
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

# <file>:<line>:<included path> for every #include (or moc's Q_MOC_INCLUDE)
# naming a file under src/.
includes() {
    local directive='(#[[:space:]]*include[[:space:]]*|Q_MOC_INCLUDE\([[:space:]]*)'
    { grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*$directive[\"<][^\">]+[\">]" src || true; } \
        | sed -E "s/^([^:]+:[0-9]+):[[:space:]]*$directive[\"<]([^\">]+)[\">].*/\\1:\\3/" \
        | while IFS=: read -r file line path; do
            if [ -f "src/$path" ]; then echo "$file:$line:src/$path"; fi
        done
}

# <file>:<line>:<URI> for every QML import of one of our modules.
imports() {
    { grep -rnE --include='*.qml' --include='*.js' '^[[:space:]]*import[[:space:]]+Zorvath\.' src || true; } \
        | sed -E 's/^([^:]+:[0-9]+):[[:space:]]*import[[:space:]]+(Zorvath[A-Za-z0-9_.]*).*/\1:\2/'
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
        for (i = 4; i <= count; i++) depends[fields[2], fields[i]] = 1
        layers++
        next
    }
    FILENAME == ARGV[2] { includes_checked++; check($1, $2, owner($3)); next }
    FILENAME == ARGV[3] && ($3 in layer_of_uri) { imports_checked++; check($1, $2, layer_of_uri[$3]) }
    END {
        printf "check-layers: %d layers, %d includes and %d imports checked, %d violations\n",
            layers, includes_checked, imports_checked, violations
        exit (violations > 0)
    }' <(layer_table) <(includes) <(imports)
