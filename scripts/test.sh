#!/usr/bin/env bash
# Installs what is missing, builds and runs every test:
#   build-asan  the xbase tests under AddressSanitizer and UndefinedBehaviorSanitizer (no Qt program);
#   build-fuzz  the libFuzzer targets fuzz_*, built with clang (built, not run);
#   build       the whole project and every test through ctest.
# The full ctest run comes last so that its summary closes the output.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/install-deps.sh
bash scripts/install-deps.sh --powercut

jobs="${QX_JOBS:-$(nproc)}"

echo "== xbase tests with sanitizers (build-asan)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_SANITIZE=ON -DQX_BUILD_APP=OFF
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j2 -L xbase

echo "== fuzz targets (build-fuzz)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_FUZZ=ON \
  -DQX_BUILD_APP=OFF
# The output is captured first: grep -q would close the pipe early and pipefail would turn that into a failure.
ninja_targets="$(ninja -C build-fuzz -t targets all)"
mapfile -t fuzz_targets < <(sed -n 's/^\(fuzz_[A-Za-z0-9_]*\): .*/\1/p' <<<"$ninja_targets" | sort -u)
if [ ${#fuzz_targets[@]} -gt 0 ]; then
  cmake --build build-fuzz -j "$jobs" --target "${fuzz_targets[@]}"
else
  echo "no fuzz_* targets yet; nothing to build"
fi

echo "== all tests (build)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j2
