#!/usr/bin/env bash
# Runs every bench program already built in build/bin (it builds nothing) and
# prints one line per figure: name, median value, median baseline, median
# ratio, target, and the spread of the rounds (lowest-highest ratio, or value
# where there is no baseline). Programs that print no figure lines have their
# output shown as it is, line by line.
set -uo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN_DIR="${BUILD_DIR:-$ROOT/build}/bin"

if [ ! -d "$BIN_DIR" ]; then
    echo "no $BIN_DIR: build the project first" >&2
    exit 1
fi

shopt -s nullglob
programs=("$BIN_DIR"/*Bench)
if [ "${#programs[@]}" -eq 0 ]; then
    echo "no bench programs in $BIN_DIR" >&2
    exit 1
fi

export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
status=0
row='%-70s %14s %14s %8s  %-18s %s\n'
printf "$row" "name" "value" "baseline" "ratio" "spread" "target"
for program in "${programs[@]}"; do
    [ -x "$program" ] || continue
    name="$(basename "$program")"
    # Log lines go to stderr; they are shown only when the program fails.
    errors="$(mktemp)"
    if ! output="$("$program" 2>"$errors")"; then
        echo "$name: failed" >&2
        cat "$errors" >&2
        status=1
    fi
    rm -f "$errors"
    if grep -q $'^figure\t' <<<"$output"; then
        grep $'^figure\t' <<<"$output" | while IFS=$'\t' read -r _ figure value baseline ratio target spread; do
            printf "$row" "$name: $figure" "$value" "$baseline" "$ratio" "${spread:--}" "$target"
        done
    else
        sed "s/^/$name: /" <<<"$output"
    fi
done
exit "$status"
