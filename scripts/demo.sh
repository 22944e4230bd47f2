#!/usr/bin/env bash
# Sets up, builds and runs the program against its built-in appliance
# simulator: a window when a display is present, a headless tour otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
exec "${VELMORA_BUILD_DIR:-build}/src/velmora" --demo "$@"
