#!/usr/bin/env bash
# Installs what is missing, builds the program, creates the demo company when missing, starts the scale
# simulator and then qxbalanca on the demo's Balanca.ini. Arguments are passed on to qxbalanca.
#
#   QX_DEMO_DIR  where the demo company lives (default ~/.local/share/qxbalanca/demo): the ERP root with
#                FIRMA1, qxzunq.ini, Balanca.ini, zunq-demo.sh (the stand-in ERP, which writes its calls
#                to zunq-chamadas.log) and SENHA/QXZUNQUC.FDB (the access-control database, with the demo
#                logins below). Delete the folder to start again from a fresh company.
#   QX_JOBS      build jobs (default: the number of cores).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/install-deps.sh

jobs="${QX_JOBS:-$(nproc)}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"

demo="${QX_DEMO_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/qxbalanca/demo}"
mkdir -p "$demo"
# Creates the company once; on later runs it only adds the lot of the day.
build/tools/demo/qxdemo "$demo"

# The access-control database of the demo, once: the support account and the two demo logins. Demo
# passwords only; the embedded engine opens the file for one process at a time, so this runs before the
# program starts.
demo_admin_senha="admin"
demo_operador_senha="operador"
if [ ! -f "$demo/SENHA/QXZUNQUC.FDB" ]; then
  QX_DEMO_SENHA_ADMIN="$demo_admin_senha" QX_DEMO_SENHA_OPERADOR="$demo_operador_senha" \
    build/tools/access-setup/qxaccess-setup --ini "$demo/Balanca.ini" --demo ||
    echo "run.sh: the access-control database was not created (a demo folder older than its [UserControl]" \
         "IP=local setting?); delete $demo to start again." >&2
fi
logins="run.sh: demo logins: ADMIN / $demo_admin_senha (every command), OPERADOR / $demo_operador_senha (fewer commands)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no graphical display (DISPLAY/WAYLAND_DISPLAY unset); built build/app/qxbalanca and the demo" \
       "company in $demo but not starting it." >&2
  echo "$logins" >&2
  exit 1
fi

# The simulated indicator: Toledo 9091 frames on a pseudo-terminal, linked where the demo's Balanca.ini
# expects COM1 ([Linux] COM1=$demo/balanca.tty). A truck drives on, is loaded and drives off, over and over.
sim_pid=""
sim="build/tools/scale-sim/scale-sim"
if [ -x "$sim" ]; then
  sim_out="$(mktemp)"
  "$sim" --pty --protocolo toledo9091 \
    --script "steady 0 10; ramp 0 14800 8; steady 14800 25; ramp 14800 46350 40; steady 46350 30; ramp 46350 0 8" \
    >"$sim_out" 2>/dev/null &
  sim_pid=$!
  trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; rm -f "$sim_out"' EXIT
  for _ in $(seq 50); do
    [ -s "$sim_out" ] && break
    sleep 0.1
  done
  pty="$(head -n 1 "$sim_out")"
  if [ -n "$pty" ]; then
    ln -sfn "$pty" "$demo/balanca.tty"
    echo "run.sh: simulated scale on $pty ($demo/balanca.tty)"
  else
    echo "run.sh: the scale simulator did not start; the program starts without a scale." >&2
  fi
fi

echo "$logins"
build/app/qxbalanca --ini "$demo/Balanca.ini" "$@"
