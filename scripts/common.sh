# Shared by run.sh and test.sh: install what is missing, then configure and build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${ZORVATH_BUILD_DIR:-$ROOT/build}"

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_debian_packages() {
    local missing=()
    while read -r package; do
        [ -z "$package" ] && continue
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done < "$ROOT/scripts/debian-packages.txt"
    if ! command -v node >/dev/null 2>&1; then missing+=(nodejs npm); fi
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Installing Debian packages: ${missing[*]}"
        as_root apt-get update -q
        DEBIAN_FRONTEND=noninteractive as_root apt-get install -y --no-install-recommends "${missing[@]}"
    fi
}

install_tool_modules() {
    local tool
    for tool in "$ROOT"/tools/*/; do
        [ -f "$tool/package.json" ] || continue
        if [ -f "$tool/package-lock.json" ]; then
            (cd "$tool" && npm ci --no-audit --no-fund --loglevel=error)
        else
            (cd "$tool" && npm install --no-audit --no-fund --loglevel=error)
        fi
    done
}

configure_and_build() {
    local build_type="${1:-RelWithDebInfo}"
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$build_type"
    cmake --build "$BUILD_DIR" --parallel "$(nproc)"
}
