#!/usr/bin/env bash
# Installs what is missing, builds, starts the local stand-ins and opens the app.
# By default the app gets a private home folder inside the checkout
# (.run-home/) so nothing outside the checkout changes; --real-home uses yours.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

use_real_home=0
for argument in "$@"; do
    case "$argument" in
        --real-home) use_real_home=1 ;;
        *) echo "usage: scripts/run.sh [--real-home]" >&2; exit 2 ;;
    esac
done

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found. Run it under a virtual display instead:" >&2
    echo "  xvfb-run -a -s '-screen 0 1440x900x24' scripts/run.sh" >&2
    exit 1
fi

install_debian_packages
install_tool_modules
configure_and_build

if [ "$use_real_home" -eq 0 ]; then
    export HOME="$ROOT/.run-home"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
    mkdir -p "$HOME"
fi

# The stand-in hosted account service, on a free loopback port; the app signs in against it.
# (The app itself installs the stand-in core from its bundled resources.)
coproc HOSTED { exec node "$ROOT/tools/hosted-service/server.mjs" --port 0 --state "$HOME/.hosted-service-state.json"; }
hosted_pid=$HOSTED_PID
trap 'kill "$hosted_pid" 2>/dev/null' EXIT
read -r hosted_line <&"${HOSTED[0]}"
export ZORVATH_HOSTED_SERVICE_URL="${hosted_line##* }"
echo "Stand-in hosted service at $ZORVATH_HOSTED_SERVICE_URL"

# The plugin catalog's repository: a local bare repository made from the
# shipped catalog, so a catalog refresh clones and pulls without the network.
plugin_catalog_repository="$BUILD_DIR/plugin-catalog.git"
plugin_catalog_work="$(mktemp -d)"
cp -R "$ROOT/resources/BundledPluginCatalog/." "$plugin_catalog_work/"
git -C "$plugin_catalog_work" init -q -b main
git -C "$plugin_catalog_work" add -A
git -C "$plugin_catalog_work" -c user.name=Zorvath -c user.email=zorvath@localhost.invalid commit -q -m "Plugin catalog"
rm -rf "$plugin_catalog_repository"
git clone -q --bare "$plugin_catalog_work" "$plugin_catalog_repository"
rm -rf "$plugin_catalog_work"
export ZORVATH_PLUGIN_CATALOG_REPOSITORY="file://$plugin_catalog_repository"

# The skill catalog's repository, made the same way from the shipped skill catalog.
skill_catalog_repository="$BUILD_DIR/skill-catalog.git"
skill_catalog_work="$(mktemp -d)"
cp -R "$ROOT/resources/BundledSkillCatalog/." "$skill_catalog_work/"
git -C "$skill_catalog_work" init -q -b main
git -C "$skill_catalog_work" add -A
git -C "$skill_catalog_work" -c user.name=Zorvath -c user.email=zorvath@localhost.invalid commit -q -m "Skill catalog"
rm -rf "$skill_catalog_repository"
git clone -q --bare "$skill_catalog_work" "$skill_catalog_repository"
rm -rf "$skill_catalog_work"
export ZORVATH_SKILL_CATALOG_REPOSITORY="file://$skill_catalog_repository"

# npx finds the core's skills program in the global bin folder of the bundled npm.
export npm_config_prefix="$HOME/.npm-global"

# Chromium refuses to sandbox itself as root.
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
    export QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu"
fi

"$BUILD_DIR/bin/zorvath"
