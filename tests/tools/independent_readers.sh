#!/usr/bin/env bash
# Tables, memos and CDX tags written by our engine, read back by Debian's
# dbfread (Python) and XBase::Index (Perl).
set -euo pipefail
XB="$1"
HERE="$(cd "$(dirname "$0")" && pwd)"
PY=/usr/bin/python3
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

check_table() {  # dbf, memo kind
    local t="$1"
    "$PY" - "$t" <<'PY'
import json, os, subprocess, sys, datetime, dbfread
path = sys.argv[1]
dump = subprocess.run([os.environ['XB'], 'dump', path, '--deleted'], capture_output=True, text=True, check=True)
ours = [json.loads(l) for l in dump.stdout.splitlines()]
theirs = list(dbfread.DBF(path, encoding='cp850', load=True, ignore_missing_memofile=False, char_decode_errors='strict').records)
if len(ours) != len(theirs):
    sys.exit("record count differs: %d vs %d" % (len(ours), len(theirs)))
for o, t in zip(ours, theirs):
    for k, v in t.items():
        mine = o[k]
        if isinstance(v, datetime.date): v = v.isoformat()
        if isinstance(v, str) and k != 'OBS': v = v.rstrip()
        if v is None and mine == "": continue
        if isinstance(v, float) or isinstance(mine, float):
            if abs(float(v) - float(mine)) > 1e-9: sys.exit("record %d field %s: %r vs %r" % (o['_recno'], k, mine, v))
        elif mine != v:
            sys.exit("record %d field %s: %r vs %r" % (o['_recno'], k, mine, v))
print("dbfread agrees on", len(ours), "records of", path)
PY
}

export XB
"$PY" "$HERE/gen_records.py" 3000 11 > recs.jsonl

# FoxPro table with FPT memo and a structural CDX maintained while appending
"$XB" create fox.dbf --fields "CODIGO C 6 0, NOME C 40 0, PLACA C 8 0, DATA D 8 0, PESO N 12 3, ATIVO L 1 0, OBS M 10 0"
"$XB" index fox.dbf --tag CODIGO --key CODIGO
"$XB" index fox.dbf --tag DATACOD --key "DTOS(DATA)+CODIGO"
"$XB" index fox.dbf --tag PLACA --key "PLACA+CODIGO+DTOS(DATA)"
"$XB" append fox.dbf recs.jsonl
"$XB" index fox.dbf --tag NOME --key "UPPER(NOME)"
"$XB" check fox.dbf
check_table fox.dbf

# dBASE III table with DBT memo, code page 1252
"$XB" create dbt.dbf --fields "CODIGO C 6 0, NOME C 40 0, PLACA C 8 0, DATA D 8 0, PESO N 12 3, ATIVO L 1 0, OBS M 10 0" --memo dbt
"$XB" append dbt.dbf recs.jsonl
check_table dbt.dbf

# Visual FoxPro table (binary memo pointers)
"$XB" create vfp.dbf --vfp --fields "CODIGO C 6 0, NOME C 40 0, PLACA C 8 0, DATA D 8 0, PESO N 12 3, ATIVO L 1 0, OBS M 4 0"
"$XB" append vfp.dbf recs.jsonl
check_table vfp.dbf

# CDX tag order as XBase::Index reads it, against our own index order
for tag in CODIGO DATACOD PLACA NOME; do
    index_dump -type=char fox.cdx "$tag" | awk '{print $NF}' > theirs.txt
    "$XB" dump fox.dbf --order "$tag" --deleted --format tsv | tail -n +2 | cut -f1 > ours.txt
    if ! cmp -s theirs.txt ours.txt; then
        echo "tag $tag: XBase::Index order differs from ours"; diff theirs.txt ours.txt | head; exit 1
    fi
    echo "XBase::Index agrees on tag $tag ($(wc -l < ours.txt) keys)"
done
