#!/usr/bin/env bash
# Two processes append to one shared table with three tags at the same time;
# afterwards every record is there and the index check is clean.
set -euo pipefail
XB="$1"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
/usr/bin/python3 "$HERE/gen_records.py" 1500 1 A > a.jsonl
/usr/bin/python3 "$HERE/gen_records.py" 1500 2 B > b.jsonl
"$XB" create t.dbf --fields "CODIGO C 6 0, NOME C 40 0, PLACA C 8 0, DATA D 8 0, PESO N 12 3, ATIVO L 1 0, OBS M 10 0"
"$XB" index t.dbf --tag CODIGO --key CODIGO
"$XB" index t.dbf --tag DATACOD --key "DTOS(DATA)+CODIGO"
"$XB" index t.dbf --tag PLACA --key "PLACA+CODIGO+DTOS(DATA)"
"$XB" append t.dbf a.jsonl --shared & pa=$!
"$XB" append t.dbf b.jsonl --shared & pb=$!
wait $pa
wait $pb
"$XB" check t.dbf
n=$("$XB" dump t.dbf --format tsv | tail -n +2 | wc -l)
[ "$n" -eq 3000 ] || { echo "expected 3000 records, found $n"; exit 1; }
na=$("$XB" dump t.dbf --filter "LEFT(CODIGO,1) = 'A'" --format tsv | tail -n +2 | wc -l)
[ "$na" -eq 1500 ] || { echo "expected 1500 records of the first writer, found $na"; exit 1; }
echo "3000 records, check clean"
