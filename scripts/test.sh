#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the layer check,
# qmllint over every QML module (any warning fails), ctest, then the
# stand-ins' own node tests.
# Exits non-zero on any failure.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_debian_packages
install_tool_modules
configure_and_build

status=0
echo "== layers"
"$ROOT/scripts/check-layers.sh" || status=1

echo "== qmllint"
cmake --build "$BUILD_DIR" --target all_qmllint || status=1

(cd "$BUILD_DIR" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)") || status=1

for tool in "$ROOT"/tools/*/; do
    [ -d "$tool/test" ] || continue
    echo "== node --test in ${tool#"$ROOT"/}"
    (cd "$tool" && node --test --test-concurrency=1 test/) || status=1
done

exit "$status"
