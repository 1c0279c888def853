#!/usr/bin/env bash
# Kills table writers with SIGKILL at random moments and checks what they leave: after each kill the table
# opens with our engine, every record the writer reported committed is there and whole, the header count is
# exact, and `xbase check` is clean after that open.
#
#   kill_writers.sh XBASE CRASHWRITER [--kills N] [--seed S] [--writers "append exclusive replace reindex"]
#                   [--nsx] [--max-delay MS] [--keep DIR]
# Prints one line per kill and a summary per writer; the exit status is 0 only when every check passed.
set -uo pipefail
XB="$(realpath "$1")"
CW="$(realpath "$2")"
shift 2
kills=3 seed=1 writers="append exclusive replace reindex" nsx="" maxdelay=1200 keep=""
while [ $# -gt 0 ]; do
  case "$1" in
    --kills) kills="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --writers) writers="$2"; shift 2 ;;
    --nsx) nsx="--nsx"; shift ;;
    --max-delay) maxdelay="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
RANDOM=$seed
WORK="${keep:-$(mktemp -d)}"
mkdir -p "$WORK"
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -9 "$pid"; wait "$pid" 2>/dev/null; fi
  [ -z "$keep" ] && rm -rf "$WORK"
}
trap cleanup EXIT

# A random delay in milliseconds in [lo, hi], from the seeded generator.
pick() { echo $(( $1 + (RANDOM * 32768 + RANDOM) % ($2 - $1 + 1) )); }
msleep() { sleep "$(printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)))"; }

# The writer's command for one run; $from is the first sequence number to write.
start_writer() {
  local w="$1" dir="$2" from="$3"
  case "$w" in
    append) "$CW" append "$dir" --from "$from" --progress "$dir/progress" 2>/dev/null & ;;
    exclusive) "$CW" append "$dir" --exclusive --from "$from" --progress "$dir/progress" 2>/dev/null & ;;
    replace) "$CW" replace "$dir" --base "$base" --from "$from" --progress "$dir/progress" 2>/dev/null & ;;
    reindex) "$XB" reindex "$dir/t.dbf" >/dev/null 2>&1 & ;;
  esac
  pid=$!
}

failed=0
for w in $writers; do
  dir="$WORK/$w"
  rm -rf "$dir"; mkdir -p "$dir"
  base=2000; [ "$w" = reindex ] && base=40000
  "$CW" create "$dir" --base "$base" $nsx || { echo "$w: cannot create the table"; failed=1; continue; }
  lo=5 hi=$maxdelay tries=$((kills * 3))
  if [ "$w" = reindex ]; then
    # Kill within the first three quarters of one full rebuild (a fast machine rebuilds in tens of
    # milliseconds, and the process start takes part of that), and allow more tries.
    t0=$(date +%s%N); "$XB" reindex "$dir/t.dbf" >/dev/null 2>&1; t1=$(date +%s%N)
    lo=1 hi=$(( (t1 - t0) / 1000000 * 3 / 4 )); [ "$hi" -gt 2 ] || hi=2
    tries=$((kills * 8))
  fi
  committed=0; [ "$w" = append ] || [ "$w" = exclusive ] && committed=$base
  from=$((committed + 1)); [ "$w" = replace ] && from=1
  landed=0 dirty=0 lost=0 wrong=0 openfail=0 k=0
  # A kill that comes after the writer has finished proves nothing: try again (a bounded number of times).
  while [ $landed -lt "$kills" ] && [ $k -lt "$tries" ]; do
    k=$((k + 1))
    rm -f "$dir/progress"
    delay=$(pick "$lo" "$hi")
    start_writer "$w" "$dir" "$from"
    msleep "$delay"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    st=$?
    # 128 + SIGKILL: the kill landed while the writer ran (a finished writer is only a zombie).
    [ $st -eq 137 ] && landed=$((landed + 1))
    pid=""
    if [ -s "$dir/progress" ]; then committed=$(tr -d ' \n' < "$dir/progress"); fi
    out=$("$CW" verify "$dir" --writer "$w" --base "$base" --committed "$committed")
    vrc=$?
    echo "$w kill $k after ${delay} ms: $out"
    if [ $vrc -eq 2 ] || [ $vrc -eq 3 ]; then openfail=$((openfail + 1)); failed=1; continue; fi
    l=$(sed -n 's/.* lost=\([0-9]*\).*/\1/p' <<<"$out"); lost=$((lost + ${l:-0}))
    x=$(sed -n 's/.* wrong=\([0-9]*\).*/\1/p' <<<"$out"); wrong=$((wrong + ${x:-0}))
    [ $vrc -eq 0 ] || failed=1
    if ! chk=$("$XB" check "$dir/t.dbf" 2>&1); then
      dirty=$((dirty + 1)); failed=1
      echo "  check: $(head -n 3 <<<"$chk" | tr '\n' ';')"
    fi
    from=$(sed -n 's/.* next=\([0-9]*\).*/\1/p' <<<"$out")
    [ "$w" = reindex ] && from=1
  done
  [ $landed -eq "$kills" ] || { echo "$w: only $landed of $kills kills landed while it ran"; failed=1; }
  echo "SUMMARY $w: $landed kills while running ($k runs), open failures $openfail, dirty checks $dirty," \
    "lost records $lost, wrong records $wrong"
done
exit $failed
