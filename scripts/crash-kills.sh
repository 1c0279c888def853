#!/usr/bin/env bash
# Many random kills of every table writer (shared append, exclusive append, replace, reindex), on a table with
# three CDX tags and again with three NSX tags. Builds the table tool and the test writer into build/ first.
#   scripts/crash-kills.sh [--kills 50] [--seed 1] [--writers "append exclusive replace reindex"] [--cdx-only]
# Prints one line per kill and a summary per writer and index format; exit status 0 only when all were clean.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
kills=50 seed=1 writers="append exclusive replace reindex" formats="cdx nsx"
while [ $# -gt 0 ]; do
  case "$1" in
    --kills) kills="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --writers) writers="$2"; shift 2 ;;
    --cdx-only) formats="cdx"; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target xbase-cli crashwriter
status=0
for f in $formats; do
  echo "== $f"
  opt=""; [ "$f" = nsx ] && opt="--nsx"
  bash tests/tools/kill_writers.sh build/tools/xbase build/tests/tools/crashwriter --kills "$kills" --seed "$seed" \
    --writers "$writers" $opt | tee "build/crash-kills-$f.log" || status=1
done
grep -h '^SUMMARY' build/crash-kills-*.log
exit $status
