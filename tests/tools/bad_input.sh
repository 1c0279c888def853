#!/usr/bin/env bash
# Bad input to the table tool: a clear message, a non-zero status, and the
# table and its index exactly as they were.
set -uo pipefail
XB="$1"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
fail=0

"$XB" create t.dbf --fields "CODIGO C 6 0, DATA D 8 0, PESO N 5 1, OBS M 10 0" || exit 1
"$XB" index t.dbf --tag CODIGO --key CODIGO || exit 1
echo '{"CODIGO":"000001","DATA":"2024-02-03","PESO":12.5,"OBS":"ok"}' > good.jsonl
"$XB" append t.dbf good.jsonl || exit 1
sha() { sha256sum t.dbf t.cdx t.fpt | sha256sum; }
before="$(sha)"

expect_fail() {  # description, expected text in stderr, command...
    local what="$1" text="$2"; shift 2
    local err
    err="$("$@" 2>&1 >/dev/null)"; local rc=$?
    if [ $rc -eq 0 ]; then echo "FAIL $what: exit status 0"; fail=1; return; fi
    if ! grep -qF -- "$text" <<<"$err"; then echo "FAIL $what: message '$err' lacks '$text'"; fail=1; return; fi
    if [ "$(sha)" != "$before" ]; then echo "FAIL $what: files changed"; fail=1; return; fi
    echo "ok   $what: $err"
}

printf '{"CODIGO":"000002"}\n{"NOPE":1}\n' > unknown.jsonl
expect_fail "unknown field" "unknown.jsonl:2: unknown field NOPE" "$XB" append t.dbf unknown.jsonl
printf '{"CODIGO":"000002"}\n{"PESO":"x"}\n' > type.jsonl
expect_fail "wrong type" "type.jsonl:2: field PESO needs a number" "$XB" append t.dbf type.jsonl
printf '{"CODIGO":"000002"}\n{"CODIGO":"0000003"}\n' > long.jsonl
expect_fail "value too long" "record 2" "$XB" append t.dbf long.jsonl
printf '{"CODIGO":"000002"}\n{"PESO":123456}\n' > wide.jsonl
expect_fail "number too wide" "PESO" "$XB" append t.dbf wide.jsonl
printf '{"CODIGO": "000002",\n' > broken.jsonl
expect_fail "broken JSON" "broken.jsonl:1" "$XB" append t.dbf broken.jsonl
printf '{"DATA":"2024-13-01"}\n' > date.jsonl
expect_fail "bad date" "date.jsonl:1: field DATA needs a date" "$XB" append t.dbf date.jsonl
expect_fail "bad key expression" "CODIGO +" "$XB" index t.dbf --tag BAD --key "CODIGO +"
expect_fail "unknown field in key" "NOPE" "$XB" index t.dbf --tag BAD --key "NOPE"
expect_fail "bad filter" "(" "$XB" dump t.dbf --filter "("
expect_fail "missing table" "missing.dbf" "$XB" info missing.dbf

head -c 20 t.dbf > trunc.dbf
expect_fail "truncated header" "trunc.dbf" "$XB" info trunc.dbf
cp t.dbf garbage.cdx.dbf; head -c 700 /dev/urandom > garbage.cdx
expect_fail "damaged index" "garbage.cdx" "$XB" check t.dbf --index garbage.cdx
# The SQL command reaches only the directory's tables, one statement at a time.
expect_fail "sql attach" "refused: statements here only read and write" "$XB" sql . "ATTACH DATABASE 'x.db' AS x"
expect_fail "sql vacuum into" "refused: statements here only read and write" "$XB" sql . "VACUUM INTO 'v.db'"
expect_fail "sql two statements" "only one statement at a time" "$XB" sql . "SELECT 1; DELETE FROM T"
for f in x.db v.db; do [ -e "$f" ] && { echo "FAIL sql wrote $f"; fail=1; }; done
exit $fail
