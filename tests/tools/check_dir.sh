#!/usr/bin/env bash
# The directory check and the audit trail's check on a demo company where two station processes saved
# tickets: a clean directory passes; a damaged CDX tag (a leaf page, a tag header), a missing index file and
# a damaged NSX tag are each named, repaired through new files and pass afterwards; the trail the two
# processes chained passes, and a record edited by hand, removed or marked deleted is named.
set -uo pipefail
DEMO="$1"
STATIONS="$2"
XB="$3"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
fail=0
ok() { echo "ok   $1"; }
bad() { echo "FAIL $1"; fail=1; }

"$DEMO" "$WORK/demo" > /dev/null || exit 1
"$STATIONS" "$WORK/demo/FIRMA1" --stations 2 --tickets 10 --seed 5 > "$WORK/stations.txt" || { cat "$WORK/stations.txt"; exit 1; }
CLEAN="$WORK/demo/FIRMA1"
C="$WORK/c"
fresh() { rm -rf "$C"; cp -r "$CLEAN" "$C"; }

# Overwrites bytes of a file: FILE OFFSET COUNT (an offset below 0 counts from the end).
overwrite() {
  python3 - "$@" <<'PY'
import sys
path, off, n = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
d = bytearray(open(path, 'rb').read())
if off < 0: off += len(d)
d[off:off + n] = b'Z' * n
open(path, 'wb').write(d)
PY
}
# The offset of a tag's key expression in a bag (its tag header), after the bag's own header.
expr_offset() {
  python3 -c "import sys; d=open(sys.argv[1],'rb').read(); print(d.index(sys.argv[2].encode()+b'\0', 1024))" "$1" "$2"
}

# 1. A clean directory.
out="$("$XB" check-dir "$CLEAN")"; rc=$?
if [ $rc -eq 0 ] && grep -q "tables: .* sound, 0 damaged" <<<"$out" && ! grep -q DAMAGED <<<"$out" &&
   grep -q "^PESAGEM.dbf *ok: 20 records, 3 tags" <<<"$out" && grep -q "^QXAUDIT.DBF *ok: 20 records" <<<"$out"; then
  ok "clean directory"
else
  bad "clean directory (rc $rc)"; echo "$out"
fi

# 2. Damages of index files, one per row: name | table line | expected text | damage.
while IFS='|' read -r name table expect damage; do
  fresh
  eval "$damage"
  out="$("$XB" check-dir "$C" 2>&1)"; rc=$?
  line="$(grep "^$table " <<<"$out")"
  if [ $rc -ne 0 ] && grep -q "DAMAGED: .*$expect" <<<"$line" && grep -q "1 damaged" <<<"$out"; then
    ok "$name: reported"
  else
    bad "$name: not reported (rc $rc)"; echo "$out" | grep -v " ok:"
  fi
  out="$("$XB" check-dir "$C" --repair 2>/dev/null)"; rc=$?
  if [ $rc -eq 0 ] && grep -q "^$table *repaired: " <<<"$out" && grep -q "0 damaged, 1 repaired" <<<"$out" &&
     "$XB" check-dir "$C" > /dev/null && [ -z "$(find "$C" -name '*.new')" ]; then
    ok "$name: repaired"
  else
    bad "$name: not repaired (rc $rc)"; echo "$out" | grep -v " ok:"
  fi
done <<'ROWS'
damaged CDX leaf page|PESAGEM.dbf|tag PECODPES|overwrite "$C/PECODPES.cdx" -512 512
damaged CDX tag header|PESAGEM.dbf|PECODPES|overwrite "$C/PECODPES.cdx" "$(expr_offset "$C/PECODPES.cdx" CODIGO)" 6
missing index file|PESAGEM.dbf|index file PEDATPES.cdx missing|rm "$C/PEDATPES.cdx"
damaged NSX tag page|SIRBMOV.DBF|tag SIRB|overwrite "$C/SIRBMOV.nsx" 4096 1024
ROWS

# 3. The audit trail of the two station processes.
out="$("$XB" audit-check "$CLEAN")"; rc=$?
if [ $rc -eq 0 ] && [ "$out" = "ok: 20 records, chain intact" ] && grep -q "audit_chain=intact" "$WORK/stations.txt"; then
  ok "the chain over the saves of two processes"
else
  bad "the chain over the saves of two processes (rc $rc): $out"
fi

# 4. The trail tampered with, one row per case: name | expected text | change to record 5 of QXAUDIT.DBF.
tamper() {
  python3 - "$C/QXAUDIT.DBF" "$1" <<'PY'
import struct, sys
path, how = sys.argv[1], sys.argv[2]
d = bytearray(open(path, 'rb').read())
count = struct.unpack_from('<I', d, 4)[0]
hlen, rlen = struct.unpack_from('<HH', d, 8)
rec = hlen + 4 * rlen
if how == 'edit':      # the hour of record 5, one digit changed
    d[rec + 19] = ord('1') if d[rec + 19] != ord('1') else ord('2')
elif how == 'delete':  # marked deleted
    d[rec] = ord('*')
elif how == 'remove':  # the record cut out of the file
    del d[rec:rec + rlen]
    struct.pack_into('<I', d, 4, count - 1)
open(path, 'wb').write(d)
PY
}
while IFS='|' read -r name expect how; do
  fresh
  tamper "$how"
  out="$("$XB" audit-check "$C")"; rc=$?
  dir="$("$XB" check-dir "$C")"; rcdir=$?
  if [ $rc -eq 1 ] && grep -q "record 5 (sequence [0-9]*) breaks the chain: .*$expect" <<<"$out" &&
     [ $rcdir -ne 0 ] && grep -q "^QXAUDIT.DBF *DAMAGED: audit chain broken at record 5" <<<"$dir"; then
    ok "$name"
  else
    bad "$name (rc $rc, check-dir rc $rcdir): $out"
  fi
done <<'ROWS'
record edited by hand|edited|edit
record marked deleted|removed|delete
record removed|removed|remove
ROWS
exit $fail
