#!/usr/bin/env bash
# Writes cmake/startup-functions.txt: the program's functions that the app's
# start runs, through its first dashboard frame with a long chat open, as
# MainRoadBench's child starts run them under callgrind (a few minutes).
# Build MainRoadBench first; rebuild after, so the program links them together.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PROGRAM="${BUILD_DIR:-$ROOT/build}/bin/MainRoadBench"
command -v valgrind >/dev/null || { echo "needs valgrind (apt-get install valgrind)" >&2; exit 1; }
[ -x "$PROGRAM" ] || { echo "no $PROGRAM: build MainRoadBench first" >&2; exit 1; }

OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT
QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --demangle=no --trace-children=yes \
    --trace-children-skip='*/bin/*sh,*/node,*/id,*/env,*BareQuickWindow' \
    --callgrind-out-file="$OUT/run.%p" "$PROGRAM" >/dev/null 2>"$OUT/log" || { cat "$OUT/log" >&2; exit 1; }

python3 - "$PROGRAM" "$OUT" "$ROOT/cmake/startup-functions.txt" <<'PY'
import glob, os, re, subprocess, sys
program, runs, target = sys.argv[1:]
program = os.path.realpath(program)
ran = set()
for path in glob.glob(runs + '/run.*'):
    text = open(path, errors='replace').read()
    if not re.search(r'^cmd: .* --child', text[:4096], re.M):
        continue
    objects, functions, current = {}, {}, None
    for line in text.split('\n'):
        entry = re.match(r'^(c?ob|c?fn)=\((\d+)\)(?: (.*))?$', line)
        if not entry:
            continue
        kind, key, name = entry.groups()
        table = objects if kind.endswith('ob') else functions
        if name:
            table[key] = name
        if kind == 'ob':
            current = objects.get(key, '')
        # Valgrind names only the program's .text after it: the functions
        # already linked ahead of it come under "???". Only names the program
        # defines are kept below.
        elif kind == 'fn' and (current == '???' or os.path.realpath(current) == program):
            ran.add(functions[key])
# A constructor or destructor runs under one name while its section is named after its twin.
twins = {'C1E': 'C2E', 'C2E': 'C1E', 'D1Ev': 'D2Ev', 'D2Ev': 'D1Ev'}
for name in list(ran):
    for mark, twin in twins.items():
        if mark in name:
            ran.add(name.replace(mark, twin, 1))
addresses = {}
for line in subprocess.run(['nm', '--defined-only', program], capture_output=True, text=True, check=True).stdout.split('\n'):
    fields = line.split()
    if len(fields) == 3 and fields[1] in 'tTwW':
        addresses.setdefault(fields[2], int(fields[0], 16))
names = sorted((n for n in ran if n in addresses and re.fullmatch(r'[\w.$]+', n)), key=addresses.get)
open(target, 'w').write(''.join(n + '\n' for n in names))
print(f'{len(names)} functions in {target}')
PY
