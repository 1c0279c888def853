#!/usr/bin/env bash
# Power cuts during shared appends: an emulated machine (guest.sh) with its own ext4 disk appends records to a
# table with three CDX tags; QEMU is killed by its process id at a random moment, which loses exactly what the
# guest's kernel had not yet written. The machine boots again on the same disk and checks, before it appends
# again: the table opens, every record the writer reported durable is there and whole, the header count is
# exact and `xbase check` is clean after that open; the file system is clean (e2fsck -n).
# Cuts with durability off (--plain-cuts) check instead that `check` names what is wrong and that a rebuild
# makes the table clean. --model checks once that a file synced before a cut survives it and one not synced
# does not.
#
#   powercut.sh XBASE CRASHWRITER [--cuts N] [--plain-cuts M] [--seed S] [--model] [--boot-timeout SEC] [--keep DIR]
# Exit status: 0 when every check passed, 1 on a failed check, 77 when the machine did not boot in time.
set -uo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/guest.sh"
XB="$(realpath "$1")"
CW="$(realpath "$2")"
shift 2
cuts=3 plain=0 seed=1 model=0 boottimeout=240 keep="" base=2000
while [ $# -gt 0 ]; do
  case "$1" in
    --cuts) cuts="$2"; shift 2 ;;
    --plain-cuts) plain="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --model) model=1; shift ;;
    --boot-timeout) boottimeout="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
for tool in qemu-system-x86_64 busybox mkfs.ext4 e2fsck cpio modprobe; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps.sh --powercut"; exit 1; }
done
RANDOM=$seed
WORK="${keep:-$(mktemp -d /var/tmp/qx-powercut.XXXXXX)}"
mkdir -p "$WORK"
IO="$WORK/io"
GUEST_PID=""
trap 'guest_stop; [ -z "$keep" ] && rm -rf "$WORK"' EXIT

guest_build "$WORK/guest" || exit 1
mkdir -p "$IO/bin" "$WORK/seed"
cp "$XB" "$IO/bin/xbase"
cp "$CW" "$IO/bin/crashwriter"
"$CW" create "$WORK/seed" --base $base || exit 1
mkfs.ext4 -q -F -d "$WORK/seed" "$WORK/data.img" 256M || exit 1

# The job of one boot: check what the last cut left (unless it is the first boot), then append until the cut
# (unless it is the last boot). Results go to files in IO, which live on the host.
write_job() {
  local verify="$1" write="$2" committed="$3" durable="$4" modelcheck="$5" modelwrite="$6"
  cat > "$IO/job.sh" <<JOB
set -u
IO='$IO'; B="\$IO/bin"
mount -t ext4 /dev/vda /data || exit 10
echo booted > "\$IO/booted"
from=$((base + 1))
if [ $verify = 1 ]; then
  # The header count and the whole records on disk before any program opened the table.
  echo "\$(od -An -tu4 -j4 -N4 /data/t.dbf) \$(stat -c %s /data/t.dbf)" > "\$IO/before.txt"
  "\$B/xbase" check /data/t.dbf > "\$IO/check0.txt" 2>&1; echo \$? > "\$IO/check0.rc"
  "\$B/crashwriter" verify /data --writer append --base $base --committed $committed > "\$IO/verify.txt" 2>&1
  echo \$? > "\$IO/verify.rc"
  "\$B/xbase" check /data/t.dbf > "\$IO/check1.txt" 2>&1; echo \$? > "\$IO/check1.rc"
  if [ "\$(cat "\$IO/check1.rc")" != 0 ]; then
    "\$B/xbase" reindex /data/t.dbf > "\$IO/repair.txt" 2>&1
    "\$B/xbase" check /data/t.dbf > "\$IO/check2.txt" 2>&1; echo \$? > "\$IO/check2.rc"
  fi
  [ $modelcheck = 1 ] && "\$B/crashwriter" model-check /data > "\$IO/model.txt"
  n=\$(sed -n 's/.* next=\([0-9]*\).*/\1/p' "\$IO/verify.txt"); [ -n "\$n" ] && from=\$n
  umount /data
  e2fsck -fn /dev/vda > "\$IO/fsck.txt" 2>&1; echo \$? > "\$IO/fsck.rc"
  mount -t ext4 /dev/vda /data || exit 11
fi
if [ $write = 1 ]; then
  [ $modelwrite = 1 ] && "\$B/crashwriter" model-write /data
  "\$B/crashwriter" append /data --from "\$from" --progress "\$IO/progress" $durable
fi
umount /data
JOB
}

val() { sed -n "s/\(^\|.* \)$1=\([0-9-]*\).*/\2/p" "$IO/verify.txt" 2>/dev/null; }
rcof() { cat "$IO/$1.rc" 2>/dev/null || echo none; }

failed=0 lostsum=0 dirty=0 badheader=0 plainnamed=0 plainrepaired=0 prevdurable="" committed=$base
total=$((cuts + plain))
for ((boot = 1; boot <= total + 1; boot++)); do
  find "$IO" -mindepth 1 -maxdepth 1 ! -name bin -exec rm -rf {} +
  verify=0; [ $boot -gt 1 ] && verify=1
  write=0; [ $boot -le $total ] && write=1
  durable="--durable"; [ $boot -gt $cuts ] && durable=""
  mc=0; mw=0; [ $model = 1 ] && { [ $boot = 2 ] && mc=1; [ $boot = 1 ] && mw=1; }
  write_job $verify $write "$committed" "$durable" $mc $mw
  guest_start "$WORK/guest" "$IO" "$WORK/data.img" "$WORK/console-$boot.log"
  limit=$boottimeout; [ $boot -gt 1 ] && limit=$((boottimeout * 2))
  if ! guest_wait_file "$IO/booted" "$boottimeout"; then
    ended=0; kill -0 "$GUEST_PID" 2>/dev/null || ended=1
    guest_stop
    if [ $boot = 1 ] && [ $ended = 0 ]; then
      echo "SKIPPED: the emulated machine (QEMU, TCG without KVM) did not start its job within $boottimeout s"
      exit 77
    fi
    echo "boot $boot: the machine did not start its job"; tail -n 20 "$WORK/console-$boot.log"
    cat "$IO/out.log" 2>/dev/null; exit 1
  fi
  if [ $write = 1 ]; then
    if ! guest_wait_file "$IO/progress" "$limit"; then
      guest_stop; echo "boot $boot: the writer did not start"; cat "$IO/out.log" 2>/dev/null; exit 1
    fi
    delay=$((300 + (RANDOM * 32768 + RANDOM) % 3700))
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    guest_stop
    c=$(tr -d ' \n' < "$IO/progress")
  else
    guest_wait_file "$IO/rc" "$limit" || { guest_stop; echo "last boot did not finish"; exit 1; }
    guest_stop
  fi
  if [ $verify = 1 ]; then
    lost=$(val lost) wrong=$(val wrong) header=$(val header) records=$(val records)
    line="cut $((boot - 1)) ${prevdurable:-durable}: before open: header,size $(cat "$IO/before.txt" | tr -s ' ')"
    line+=" | check $(rcof check0) | $(cat "$IO/verify.txt" | tr '\n' ' ')| check after open $(rcof check1)"
    [ -f "$IO/check2.rc" ] && line+=" | after reindex $(rcof check2)"
    line+=" | fsck $(rcof fsck)"
    echo "$line"
    [ "$(rcof fsck)" = 0 ] || { echo "  file system: $(tail -n 3 "$IO/fsck.txt" | tr '\n' ';')"; failed=1; }
    case "$(rcof verify)" in 0 | 1) ;; *) echo "  the table did not open: $(cat "$IO/verify.txt")"; failed=1 ;; esac
    if [ "$prevdurable" = plain ]; then
      # Damage left by the cut: a header count other than the whole records in the file, or a dirty index.
      hb=$(awk '{print $1}' "$IO/before.txt")
      if [ "$hb" != "$records" ] || [ "$(rcof check1)" != 0 ]; then
        if [ "$(rcof check0)" != 0 ] && [ -s "$IO/check0.txt" ]; then
          plainnamed=$((plainnamed + 1))
        else
          echo "  check said nothing about the damage"; failed=1
        fi
      fi
      [ "$(rcof check0)" = 0 ] || echo "  check before repair: $(head -n 2 "$IO/check0.txt" | tr '\n' ';')"
      if [ "$(rcof check1)" = 0 ] || [ "$(rcof check2)" = 0 ]; then plainrepaired=$((plainrepaired + 1)); else failed=1; fi
    else
      lostsum=$((lostsum + ${lost:-0}))
      [ "$(rcof verify)" = 0 ] || failed=1
      [ "${header:-x}" = "${records:-y}" ] || badheader=$((badheader + 1))
      if [ "$(rcof check1)" != 0 ]; then
        dirty=$((dirty + 1)); failed=1
        echo "  check after open: $(head -n 3 "$IO/check1.txt" | tr '\n' ';')"
      fi
    fi
    if [ $mc = 1 ]; then
      echo "model: $(cat "$IO/model.txt" 2>/dev/null)"
      grep -q "synced=1048576 unsynced=" "$IO/model.txt" && ! grep -q "unsynced=1048576" "$IO/model.txt" ||
        { echo "  the power-cut model does not hold"; failed=1; }
    fi
  fi
  [ $write = 1 ] && committed=${c:-$committed}
  prevdurable="durable"; [ -z "$durable" ] && prevdurable="plain"
done
e2fsck -fn "$WORK/data.img" >/dev/null 2>&1 || { echo "the disk image is not clean after the last boot"; failed=1; }
echo "SUMMARY: $cuts durable cuts: lost durable records $lostsum, dirty checks after open $dirty," \
  "header counts wrong after open $badheader; $plain cuts without durability: check named the damage" \
  "$plainnamed times (missed none unless said above), clean after repair $plainrepaired of $plain"
exit $failed
