#!/usr/bin/env bash
# Many power cuts during shared appends in the emulated machine (about half a minute to a minute each without
# KVM), or with --bench the append figures with durability on and off, here and in the emulated machine.
#   scripts/powercut.sh [--cuts 50] [--plain-cuts 50] [--seed 1] [--keep DIR]
#   scripts/powercut.sh --bench [--count N] [--durable-count N]
# Installs QEMU, Debian's kernel and busybox first (scripts/install-deps.sh --powercut) and builds the table
# tool and the test writer into build/. Exit status 0 only when every cut passed its checks.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/install-deps.sh --powercut
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target xbase-cli crashwriter
if [ "${1:-}" = "--bench" ]; then
  shift
  exec bash tests/powercut/bench.sh build/tools/xbase build/tests/tools/crashwriter "$@"
fi
args=(--cuts 50 --plain-cuts 50 --model)
exec bash tests/powercut/powercut.sh build/tools/xbase build/tests/tools/crashwriter "${args[@]}" "$@"
