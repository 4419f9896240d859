#!/usr/bin/env bash
# Installs what is missing, builds and starts Tamarindledger (arguments pass on, e.g. --home DIR).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
scripts/build
exec build/src/tamarindledger "$@"
