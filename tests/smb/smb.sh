#!/usr/bin/env bash
# Stations on a Windows-style file share: the emulated machine of ../powercut/guest.sh runs Samba on its
# loopback and mounts the share twice with nosharesock (two SMB sessions, as two computers). On the two mounts:
# an exclusive open on one is refused on the other while it is held; two writers per mount append and replace
# at once on one table with three tags, after which `xbase check` is clean from both mounts and from the
# server's folder and every record is there once; with --counter, four processes on two mounts draw numbers
# from the key counter without a duplicate. A mount with nobrl, an SMB 1 mount and a client that asks for oplocks
# must be refused with a message naming the option or setting. The writers' rates and the counter's time per number are printed, next to the same runs on the
# machine's local disk.
#
#   smb.sh XBASE CRASHWRITER COUNTER [--counter] [--records N] [--appends N] [--replaces N] [--numbers N] [--boot-timeout SEC] [--job-timeout SEC] [--keep DIR]
# Exit status: 0 when every check passed, 1 on a failed check, 77 when the machine did not boot in time.
set -uo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/../powercut/guest.sh"
XB="$(realpath "$1")"
CW="$(realpath "$2")"
CN="$(realpath "$3")"
shift 3
records=12000 appends=100 replaces=50 numbers=15 counter=0 boottimeout=240 jobtimeout=900 keep=""
while [ $# -gt 0 ]; do
  case "$1" in
    --records) records="$2"; shift 2 ;;
    --counter) counter=1; shift ;;
    --appends) appends="$2"; shift 2 ;;
    --replaces) replaces="$2"; shift 2 ;;
    --numbers) numbers="$2"; shift 2 ;;
    --boot-timeout) boottimeout="$2"; shift 2 ;;
    --job-timeout) jobtimeout="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
# The table ends with RECORDS records: the base records and each appender's APPENDS.
base=$((records - 2 * appends))
for tool in qemu-system-x86_64 busybox cpio modprobe smbd smbpasswd mount.cifs; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps.sh --powercut"; exit 1; }
done
WORK="${keep:-$(mktemp -d /var/tmp/qx-smb.XXXXXX)}"
rm -rf "$WORK/io"
mkdir -p "$WORK"
IO="$WORK/io"
R="$IO/res"
GUEST_PID=""
trap 'guest_stop; [ -z "$keep" ] && rm -rf "$WORK"' EXIT

# cifs and the ciphers and hashes SMB 3 signs and encrypts with.
guest_build "$WORK/guest" cifs aead crypto_null ctr ghash_generic gf128mul seqiv cmac ccm gcm sha512_generic \
  md4 des_generic ecb libarc4 nls_utf8 || exit 1
mkdir -p "$IO/bin" "$IO/seed" "$R"
cp "$XB" "$IO/bin/xbase"
cp "$CW" "$IO/bin/crashwriter"
cp "$CN" "$IO/bin/counter"
"$CW" create "$IO/seed" --base $base || exit 1
"$XB" create "$IO/seed/SICHAVES.DBF" --fields "U_PESAG C 6 0, U_RECEB C 6 0" >/dev/null || exit 1
echo '{"U_PESAG":"000000","U_RECEB":"000007"}' > "$WORK/chave.jsonl"
"$XB" append "$IO/seed/SICHAVES.DBF" "$WORK/chave.jsonl" >/dev/null || exit 1

cat > "$IO/job.sh" <<JOB
set -u
IO='$IO'; B="\$IO/bin"; R='$R'; S=/run/smbtest
base=$base appends=$appends replaces=$replaces numbers=$numbers counter=$counter
echo booted > "\$IO/booted"
step() { echo "\$(date +%T) \$*"; }
# The machine has no network card; Samba and the mounts use its loopback.
ip link set lo up 2>/dev/null || busybox ip link set lo up
mkdir -p \$S/private \$S/lock \$S/state \$S/cache \$S/pid \$S/ncalrpc /srv/data /srv/local /mnt/a /mnt/b /mnt/c /mnt/d
cp "\$IO"/seed/* /srv/data/
cat > \$S/smb.conf <<CONF
[global]
  interfaces = lo
  bind interfaces only = yes
  server role = standalone server
  server min protocol = NT1
  private dir = \$S/private
  lock directory = \$S/lock
  state directory = \$S/state
  cache directory = \$S/cache
  pid directory = \$S/pid
  ncalrpc dir = \$S/ncalrpc
  log file = \$S/log.%m
  load printers = no
  printcap name = /dev/null
  disable spoolss = yes
[data]
  path = /srv/data
  read only = no
  force user = root
CONF
step samba
printf 'pw\npw\n' | smbpasswd -c \$S/smb.conf -s -a root >/dev/null || exit 11
smbd -D -s \$S/smb.conf || exit 12
for i in \$(seq 1 600); do (exec 3<>/dev/tcp/127.0.0.1/445) 2>/dev/null && break; sleep 0.1; done
step mounts
o=username=root,password=pw
# With the client's oplocks on (the module's default) the table must be refused, naming the setting; the
# stations below run with them off, as the README tells installers.
mkdir -p /mnt/e
mount -t cifs //127.0.0.1/data /mnt/e -o \$o,vers=3.1.1,nosharesock && {
  "\$B/xbase" info /mnt/e/t.dbf > "\$R/refuse-oplocks.txt" 2>&1; echo \$? > "\$R/refuse-oplocks.rc"; umount /mnt/e; }
echo 0 > /sys/module/cifs/parameters/enable_oplocks || exit 15
mount -t cifs //127.0.0.1/data /mnt/a -o \$o,vers=3.1.1,nosharesock || exit 13
mount -t cifs //127.0.0.1/data /mnt/b -o \$o,vers=3.1.1,nosharesock || exit 14
echo mounted > "\$R/mounted"

# Mounts where locks do not reach other computers.
mount -t cifs //127.0.0.1/data /mnt/c -o \$o,vers=3.1.1,nosharesock,nobrl && {
  "\$B/xbase" info /mnt/c/t.dbf > "\$R/refuse-nobrl.txt" 2>&1; echo \$? > "\$R/refuse-nobrl.rc"; umount /mnt/c; }
mount -t cifs //127.0.0.1/data /mnt/d -o \$o,vers=1.0,nounix,nosharesock && {
  "\$B/xbase" info /mnt/d/t.dbf > "\$R/refuse-smb1.txt" 2>&1; echo \$? > "\$R/refuse-smb1.rc"; umount /mnt/d; }

# hold NAME MOUNT MODE OTHER OTHERMODE: while MOUNT holds the table open in MODE, an open on OTHER in
# OTHERMODE answers (its exit status goes to NAME.rc); then the holder lets go.
hold() {
  local f=\$S/fifo.\$1
  mkfifo "\$f"
  "\$B/crashwriter" open "/mnt/\$2" \$3 --hold < "\$f" > "\$R/\$1.holder" 2>&1 &
  local hp=\$!
  exec 3> "\$f"
  for i in \$(seq 1 600); do grep -q held "\$R/\$1.holder" 2>/dev/null && break; kill -0 \$hp 2>/dev/null || break; sleep 0.1; done
  "\$B/crashwriter" open "/mnt/\$4" \$5 > "\$R/\$1.txt" 2>&1; echo \$? > "\$R/\$1.rc"
  exec 3>&-
  wait \$hp
}
step share modes
hold exclusive-vs-shared a --exclusive b ""
hold exclusive-vs-exclusive a --exclusive b --exclusive
hold shared-vs-exclusive b "" a --exclusive
hold shared-vs-shared a "" b ""
"\$B/crashwriter" open /mnt/b --exclusive > "\$R/after-release.txt" 2>&1; echo \$? > "\$R/after-release.rc"

# counter NAME DIR DIR DIR DIR: four processes draw numbers at once.
counter() {
  local name=\$1 pids=() t0 t1 i=0
  shift
  t0=\$(date +%s%N)
  for d in "\$@"; do
    i=\$((i + 1))
    timeout 600 "\$B/counter" "\$d" \$numbers > "\$R/\$name-\$i.txt" 2> "\$R/\$name-\$i.err" & pids+=(\$!)
  done
  # Where the processes wait, should they still run after a minute and a half.
  (sleep 240; for p in \$(pgrep -x counter); do echo "== \$p"; ls -l /proc/\$p/fd | grep -i sichaves; timeout 3 strace -p \$p 2>&1 | tail -n 4; done
   echo "== server"; smbstatus -s \$S/smb.conf -B 2>&1; echo "== /proc/locks"; cat /proc/locks) \
    > "\$R/\$name.trace" 2>&1 &
  local bad=0
  for p in "\${pids[@]}"; do wait \$p || bad=1; done
  t1=\$(date +%s%N)
  echo \$bad > "\$R/\$name.rc"
  echo \$(( (t1 - t0) / 1000 )) > "\$R/\$name.us"
}
if [ \$counter = 1 ]; then
  step counter on the share
  counter counter-share /mnt/a /mnt/a /mnt/b /mnt/b
fi
# writers DIR1 DIR2 PREFIX: an appender and a replacer in each folder, all at once.
writers() {
  local pids=()
  "\$B/crashwriter" append "\$1" --from \$((base + 1)) --count \$appends --progress "\$R/\$3-append1.at" 2> "\$R/\$3-append1.txt" & pids+=(\$!)
  "\$B/crashwriter" replace "\$1" --base \$base --from 1 --count \$replaces --progress "\$R/\$3-replace1.at" 2> "\$R/\$3-replace1.txt" & pids+=(\$!)
  "\$B/crashwriter" append "\$2" --from \$((base + appends + 1)) --count \$appends --progress "\$R/\$3-append2.at" 2> "\$R/\$3-append2.txt" & pids+=(\$!)
  "\$B/crashwriter" replace "\$2" --base \$base --from \$((replaces + 1)) --count \$replaces --progress "\$R/\$3-replace2.at" 2> "\$R/\$3-replace2.txt" & pids+=(\$!)
  # Where the writers wait, should they still run after 40 s.
  (sleep 40; for p in "\${pids[@]}"; do echo "== \$p"; timeout 3 strace -p \$p 2>&1 | tail -n 12; done) \
    > "\$R/\$3-writers.trace" 2>&1 &
  local bad=0
  for p in "\${pids[@]}"; do wait \$p || bad=1; done
  echo \$bad > "\$R/\$3-writers.rc"
}
step writers on the share
writers /mnt/a /mnt/b share
step check
for w in a b; do "\$B/xbase" check /mnt/\$w/t.dbf > "\$R/check-\$w.txt" 2>&1; echo \$? > "\$R/check-\$w.rc"; done
"\$B/xbase" check /srv/data/t.dbf > "\$R/check-server.txt" 2>&1; echo \$? > "\$R/check-server.rc"

mkdir -p "\$IO/final"
cp /srv/data/t.dbf /srv/data/t.cdx /srv/data/SICHAVES.DBF "\$IO/final/"

# The same work on the machine's own disk, for the figures.
cp "\$IO"/seed/* /srv/local/
step local disk
writers /srv/local /srv/local local
[ \$counter = 1 ] && counter counter-local /srv/local /srv/local /srv/local /srv/local
step done
umount /mnt/a /mnt/b
kill \$(cat \$S/pid/smbd.pid) 2>/dev/null
exit 0
JOB

log="$WORK/console.log"
guest_start "$WORK/guest" "$IO" "" "$log"
if ! guest_wait_file "$IO/booted" "$boottimeout"; then
  echo "SKIP: the emulated machine did not boot within ${boottimeout}s"
  tail -n 20 "$log"
  exit 77
fi
if ! guest_wait_file "$IO/rc" "$jobtimeout"; then
  echo "FAIL: the job did not end within ${jobtimeout}s"
  tail -n 20 "$log"; tail -n 20 "$IO/out.log"
  exit 1
fi
guest_stop
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
rcof() { cat "$R/$1.rc" 2>/dev/null || echo missing; }
if [ "$(cat "$IO/rc")" != 0 ]; then
  echo "FAIL: the job ended with status $(cat "$IO/rc")"
  tail -n 30 "$IO/out.log"
  exit 1
fi

# Refused mounts: the message names the option to change.
for c in "nobrl nobrl" "smb1 vers=1.0"; do
  set -- $c
  [ "$(rcof refuse-$1)" != 0 ] && grep -q "opção $2" "$R/refuse-$1.txt" ||
    fail "the $1 mount was not refused naming $2: $(cat "$R/refuse-$1.txt" 2>/dev/null)"
done
[ "$(rcof refuse-oplocks)" != 0 ] && grep -q "enable_oplocks=0" "$R/refuse-oplocks.txt" ||
  fail "the client's oplocks were not refused naming enable_oplocks: $(cat "$R/refuse-oplocks.txt" 2>/dev/null)"
# Share modes across the two mounts: 4 = refused as in use.
for c in "exclusive-vs-shared 4" "exclusive-vs-exclusive 4" "shared-vs-exclusive 4" "shared-vs-shared 0" \
  "after-release 0"; do
  set -- $c
  [ "$(rcof $1)" = "$2" ] || fail "$1: status $(rcof $1), expected $2: $(cat "$R/$1.txt" 2>/dev/null)"
done
# Writers: all ended well, check clean from everywhere, every record there once.
for p in share local; do [ "$(rcof $p-writers)" = 0 ] || fail "$p writers: $(cat "$R"/$p-*1.txt "$R"/$p-*2.txt)"; done
for w in a b server; do [ "$(rcof check-$w)" = 0 ] || fail "check from $w: $(head -n 5 "$R/check-$w.txt")"; done
want=$((base + 2 * appends))
"$XB" dump "$IO/final/t.dbf" --format tsv | awk -F'\t' 'NR > 1 { print $3 }' | sort > "$WORK/codes.txt"
got=$(wc -l < "$WORK/codes.txt")
dups=$(uniq -d "$WORK/codes.txt" | wc -l)
[ "$got" = "$want" ] && [ "$dups" = 0 ] || fail "table holds $got records ($dups codes twice), expected $want"
# Key counter (with --counter): 4 x numbers distinct numbers 1..4N, and the table says 4N.
n4=$((4 * numbers))
if [ $counter = 1 ]; then
  for p in share local; do
    [ "$(rcof counter-$p)" = 0 ] || fail "counter on $p: $(cat "$R"/counter-$p-*.err "$R/counter-$p.trace")"
    cat "$R"/counter-$p-[0-9].txt | sort -n > "$WORK/numbers-$p.txt"
    [ "$(sort -nu "$WORK/numbers-$p.txt" | wc -l)" = $n4 ] && [ "$(wc -l < "$WORK/numbers-$p.txt")" = $n4 ] &&
      [ "$(tail -n 1 "$WORK/numbers-$p.txt")" = $n4 ] || fail "counter on $p handed out duplicates or gaps"
  done
  "$XB" dump "$IO/final/SICHAVES.DBF" --format tsv | grep -q "$(printf '%06d' $n4)" || fail "the counter table does not say $n4"

fi
# Figures.
for p in share local; do
  rate() { awk '/ in .* s:/ { printf "%.2f", $2 / $4 }' "$R/$p-$1.txt"; }
  echo "FIGURE $p: appends/s per writer $(rate append1) $(rate append2), replaces/s $(rate replace1) $(rate replace2)," \
    "counter $([ $counter = 1 ] && echo "$(( $(cat "$R/counter-$p.us") / n4 )) us/number (4 processes)" || echo "not run")"
done
if [ $fails -gt 0 ]; then
  echo "--- job output"; tail -n 30 "$IO/out.log"
  exit 1
fi
echo "PASS: SMB share, two mounts"
exit 0
