#!/usr/bin/env bash
# Two stations completing tickets at once on a demo company through the ticket save: every ticket and
# receivable number distinct, the silo balance taken equal to the net of the tickets that took it, no
# truck of the test left in the queue, no error (qxstations exits 0 only then).
set -euo pipefail
DEMO="$1"
STATIONS="$2"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
"$DEMO" "$WORK/demo" > /dev/null
out="$("$STATIONS" "$WORK/demo/FIRMA1" --stations 2 --tickets 15 --seed 3)"
echo "$out"
last="$(echo "$out" | tail -n 1)"
[[ "$last" == "tickets=30 distinct_tickets=30 "* ]]
[[ "$last" == *" queue_left=0 errors=0" ]]
