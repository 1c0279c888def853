#!/usr/bin/env bash
# Shared appends per second with durability on and off, on this machine and in the emulated machine on its
# own ext4 disk, and the syncs per durable append (strace -c). A benchmark: it prints figures, asserts nothing.
#   bench.sh XBASE CRASHWRITER [--count N] [--durable-count N]
set -uo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/guest.sh"
CW="$(realpath "$2")"
shift 2
count=5000 dcount=500
while [ $# -gt 0 ]; do
  case "$1" in
    --count) count="$2"; shift 2 ;;
    --durable-count) dcount="$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
WORK="$(mktemp -d /var/tmp/qx-pcbench.XXXXXX)"
GUEST_PID=""
trap 'guest_stop; rm -rf "$WORK"' EXIT
IO="$WORK/io"
mkdir -p "$IO/bin" "$WORK/local"
cp "$CW" "$IO/bin/crashwriter"

# The same runs in both places: a 2,000-record table with three CDX tags, then shared appends.
cat > "$IO/runs.sh" <<'RUNS'
d="$1"; cw="$2"; count="$3"; dcount="$4"
rm -rf "$d/b"; mkdir -p "$d/b"
"$cw" create "$d/b" --base 2000
"$cw" append "$d/b" --from 2001 --count "$count" 2>&1 | sed 's/^/durability off: /'
"$cw" append "$d/b" --from $((2001 + count)) --count "$dcount" --durable 2>&1 | sed 's/^/durability on:  /'
RUNS
echo "== this machine ($(df -T "$WORK" | awk 'NR == 2 {print $2}'))"
bash "$IO/runs.sh" "$WORK/local" "$CW" "$count" "$dcount"
if command -v strace >/dev/null; then
  rm -rf "$WORK/local/b"; mkdir -p "$WORK/local/b"; "$CW" create "$WORK/local/b" --base 2000
  strace -f -c -o "$WORK/strace.txt" -e trace=fsync,fdatasync,sync_file_range,msync \
    "$CW" append "$WORK/local/b" --from 2001 --count 200 --durable 2>/dev/null
  syncs=$(awk '$NF ~ /^(fsync|fdatasync|sync_file_range|msync)$/ {n += $4} END {print n + 0}' "$WORK/strace.txt")
  echo "syncs per durable append: $syncs calls for 200 appends (+1 open and final commit): $(awk "BEGIN {printf \"%.2f\", $syncs / 200}")"
  grep -E 'fsync|fdatasync|sync_file_range|msync' "$WORK/strace.txt"
fi
echo "== emulated machine (QEMU TCG, ext4 on a raw disk, cache=writeback)"
truncate -s 256M "$WORK/data.img" && mkfs.ext4 -q -F "$WORK/data.img"
cat > "$IO/job.sh" <<JOB
mount -t ext4 /dev/vda /data || exit 10
bash "$IO/runs.sh" /data "$IO/bin/crashwriter" $count $dcount > "$IO/figures.txt" 2>&1
umount /data
JOB
guest_build "$WORK/guest" || exit 1
guest_start "$WORK/guest" "$IO" "$WORK/data.img" "$WORK/console.log"
guest_wait_file "$IO/rc" 900 || echo "the emulated machine did not finish in 900 s"
guest_stop
cat "$IO/figures.txt" 2>/dev/null
