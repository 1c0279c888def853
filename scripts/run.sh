#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. Arguments are passed on to qxbalanca.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/install-deps.sh

jobs="${QX_JOBS:-$(nproc)}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no graphical display (DISPLAY/WAYLAND_DISPLAY unset); built build/app/qxbalanca but not starting it." >&2
  exit 1
fi
exec build/app/qxbalanca "$@"
