#!/bin/sh
# Stands in for the ERP in the launcher tests: writes down its arguments, the first line of its standard
# input, its own command line as the system shows it and its environment, into the file named by
# ZUNQ_FALSO_SAIDA (renamed into place when complete).
saida="${ZUNQ_FALSO_SAIDA:?}"
{
    for a in "$@"; do printf 'arg:%s\n' "$a"; done
    IFS= read -r senha || true
    printf 'stdin:%s\n' "$senha"
    tr '\0' '\n' < /proc/$$/cmdline | sed 's/^/cmdline:/'
    env | sed 's/^/env:/'
} > "$saida.tmp"
mv "$saida.tmp" "$saida"
