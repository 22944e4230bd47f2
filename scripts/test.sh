#!/usr/bin/env bash
# Sets up, builds and runs every test (CTest).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
cd "${VELMORA_BUILD_DIR:-build}"
ctest --output-on-failure -j"$(nproc)" --timeout 600
