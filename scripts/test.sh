#!/usr/bin/env bash
# Installs what is missing, builds and runs every test:
#   build-asan  the engine, SQL bridge and tool tests (labels xbase, sqlbridge, tools) under
#               AddressSanitizer and UndefinedBehaviorSanitizer (no Qt program);
#   build-fuzz  the libFuzzer targets fuzz_*, built with clang, each run for QX_FUZZ_SECONDS (60) seconds
#               on its seed corpus in tests/fuzz/corpus/<name>; a crash, a leak or a hang fails the run;
#   build       the whole project and every test through ctest.
# The full ctest run comes last so that its summary closes the output.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/install-deps.sh
bash scripts/install-deps.sh --powercut

jobs="${QX_JOBS:-$(nproc)}"

echo "== engine, SQL bridge and tool tests with sanitizers (build-asan)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_SANITIZE=ON -DQX_BUILD_APP=OFF
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j2 -L 'xbase|sqlbridge|tools'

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
fuzz_seconds="${QX_FUZZ_SECONDS:-60}"
mkdir -p build-fuzz/artifacts
for target in "${fuzz_targets[@]}"; do
  seeds="tests/fuzz/corpus/${target#fuzz_}"
  [ -d "$seeds" ] || { echo "$target has no seed corpus in $seeds; starting from nothing"; seeds=""; }
  found="$(mktemp -d)"  # what the run finds stays out of the clone
  echo "-- $target: ${fuzz_seconds} s on ${seeds:-no seeds}"
  # A crash, a leak, an input slower than 60 s or more than 2 GB ends it with a non-zero status.
  log="build-fuzz/artifacts/$target.log"
  status=0
  "build-fuzz/tests/fuzz/$target" -max_total_time="$fuzz_seconds" -timeout=60 -rss_limit_mb=2048 \
    -artifact_prefix="build-fuzz/artifacts/$target-" -print_final_stats=1 "$found" ${seeds:+"$seeds"} \
    >"$log" 2>&1 || status=$?
  grep -v '^#[0-9]' "$log" | tail -n 60 || true
  rm -rf "$found"
  if [ "$status" -ne 0 ]; then
    echo "$target failed (status $status); the input is in build-fuzz/artifacts/"
    exit 1
  fi
done

echo "== all tests (build)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j2
