#!/usr/bin/env bash
# Repairs with the table tool: reindex rebuilds a bag whose pages are garbage;
# an unreadable tag directory is named and the tags are taken from --tag;
# check --repair leaves a clean table; check names damaged memo references.
set -uo pipefail
XB="$1"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
fail=0
ok() { echo "ok   $1"; }
bad() { echo "FAIL $1"; fail=1; }

"$XB" create t.dbf --fields "CODIGO C 6 0, DATA D 8 0, PLACA C 8 0, OBS M 10 0" || exit 1
python3 -c '
import json
for i in range(1, 1501):
    print(json.dumps({"CODIGO": "%06d" % i, "DATA": "2024-02-%02d" % (i % 28 + 1), "PLACA": "P%04d" % (i * 7 % 9999),
                      "OBS": "nota" if i % 100 == 0 else ""}))' > rows.jsonl
"$XB" append t.dbf rows.jsonl || exit 1
"$XB" index t.dbf --tag CODIGO --key CODIGO --unique || exit 1
"$XB" index t.dbf --tag DATACOD --key "DTOS(DATA)+CODIGO" || exit 1
"$XB" index t.dbf --tag PLACA --key PLACA --for "CODIGO > '000100'" --descending || exit 1
"$XB" check t.dbf >/dev/null || exit 1
cp t.cdx good.cdx
info() { "$XB" info t.dbf | sed -n '/^index/,$p'; }
want_info="$(info)"

# Overwrites every 512-byte page from the given page on with bytes that mean nothing.
garbage_from() {
  python3 - "$1" <<'EOF'
import sys, random
first = int(sys.argv[1])
d = bytearray(open('t.cdx', 'rb').read())
rng = random.Random(5)
exprs = (b'CODIGO\0', b'DTOS(DATA)+CODIGO\0', b'PLACA\0')
for off in range(first * 512, len(d), 512):
    if d[off + 512:off + 1024].startswith(exprs) or d[off:off + 512].startswith(exprs):
        continue  # a tag header or its expression pool
    d[off:off + 512] = bytes(rng.getrandbits(8) for _ in range(512))
open('t.cdx', 'wb').write(d)
EOF
}

# 1. Pages, free list and sibling links garbage: reindex reads only the directory.
garbage_from 3
if "$XB" check t.dbf >/dev/null 2>&1; then bad "garbage pages pass the check"; fi
if "$XB" reindex t.dbf 2>/dev/null && "$XB" check t.dbf >/dev/null && [ "$(info)" = "$want_info" ]; then
  ok "reindex rebuilds a bag whose pages are garbage"
else
  bad "reindex of a bag with garbage pages"
fi

# 2. The tag directory itself unreadable: reindex says so and changes nothing.
python3 -c "
d = bytearray(open('t.cdx', 'rb').read()); d[1024:1536] = b'\xff' * 512
open('t.cdx', 'wb').write(d)"
before="$(sha256sum t.cdx)"
err="$("$XB" reindex t.dbf 2>&1 >/dev/null)"; rc=$?
if [ $rc -ne 0 ] && grep -q "tag directory cannot be read" <<<"$err" && grep -q -- "--tag NAME --key EXPR" <<<"$err" &&
   [ "$(sha256sum t.cdx)" = "$before" ]; then
  ok "unreadable directory: $(head -1 <<<"$err")"
else
  bad "unreadable directory (status $rc): $err"
fi
if "$XB" reindex t.dbf --tag CODIGO --key CODIGO --unique --tag DATACOD --key "DTOS(DATA)+CODIGO" \
     --tag PLACA --key PLACA --for "CODIGO > '000100'" --descending 2>/dev/null &&
   "$XB" check t.dbf >/dev/null && [ "$(info)" = "$want_info" ]; then
  ok "reindex with --tag definitions rebuilds the bag"
else
  bad "reindex with --tag definitions"
fi

# 3. check --repair: a damaged bag and a bag that does not open both end clean.
garbage_from 3
out="$("$XB" check t.dbf --repair 2>/dev/null)"; rc=$?
if [ $rc -eq 0 ] && grep -q "^ok: 1500 records, 3 tags" <<<"$out" && "$XB" check t.dbf >/dev/null; then
  ok "check --repair after garbage pages"
else
  bad "check --repair (status $rc): $out"
fi
head -c 700 good.cdx > t.cdx
out="$("$XB" check t.dbf --repair --tag CODIGO --key CODIGO 2>/dev/null)"; rc=$?
if [ $rc -eq 0 ] && grep -q "^ok: 1500 records, 1 tags" <<<"$out"; then
  ok "check --repair with --tag after a cut bag"
else
  bad "check --repair --tag (status $rc): $out"
fi

# 4. A memo pointer past the end of the memo file is named by record and field.
python3 -c "
d = bytearray(open('t.dbf', 'rb').read())
hl = d[8] | d[9] << 8; rl = d[10] | d[11] << 8
at = hl + 199 * rl + 1 + 6 + 8 + 8
d[at:at + 10] = b'    987654'
open('t.dbf', 'wb').write(d)"
out="$("$XB" check t.dbf 2>&1)"; rc=$?
if [ $rc -ne 0 ] && grep -q "record 200 field OBS: .*987654" <<<"$out"; then
  ok "memo pointer past the end: $(grep 987654 <<<"$out")"
else
  bad "memo pointer past the end (status $rc): $out"
fi
exit $fail
