#!/usr/bin/env bash
# Installs what is missing, builds and runs every test without a display.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
scripts/build
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j2
