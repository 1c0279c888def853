#!/usr/bin/env bash
# Builds the Debian package and tries it on this machine as an installer would: lintian without errors;
# dpkg -i (and apt-get -f install for what is missing); qxbalanca --version and xbase --help from /usr/bin;
# the desktop entry, the icon and the settings folder with its group; then a small company configured in
# /etc/qxbalanca/Balanca.ini, its access-control database made by the installed qxaccess-setup, and the
# installed program started on it by an operator of the group, on the offscreen platform, until its main
# window is shown; at last the package removed (the settings stay) and purged (they go).
#
# Needs root and changes the machine while it runs: CI calls it after scripts/test.sh. It leaves the group
# qxbalanca behind, as the package's purge does.
#   QX_JOBS  build jobs (default: the number of cores).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

if [ "$(id -u)" -ne 0 ]; then
  echo "test-package.sh: run as root (it installs and removes the package)." >&2
  exit 1
fi
bash scripts/install-deps.sh
bash scripts/install-deps.sh --package
export DEBIAN_FRONTEND=noninteractive

jobs="${QX_JOBS:-$(nproc)}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# After scripts/test.sh this builds nothing: everything is built already.
cmake --build build -j "$jobs" --target pacote qxdemo
rm -f build/qxbalanca_*.deb
(cd build && cpack -G DEB)
deb="$(ls build/qxbalanca_*.deb)"
echo "== $deb"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'

falha() {
  echo "test-package.sh: $*" >&2
  exit 1
}

echo "== lintian"
lintian --fail-on error --tag-display-limit 0 "$deb"

tmp="$(mktemp -d)"
operador=qxbalanca-teste
pid=""
limpa() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  if dpkg-query -W -f='${Status}' qxbalanca 2>/dev/null | grep -q "ok"; then dpkg --purge qxbalanca >/dev/null; fi
  if getent passwd "$operador" >/dev/null; then userdel "$operador"; fi
  rm -rf "$tmp"
}
trap limpa EXIT

echo "== install"
if dpkg-query -W -f='${Status}' qxbalanca 2>/dev/null | grep -q "ok"; then dpkg --purge qxbalanca; fi
dpkg -i "$deb" || true  # missing dependencies leave it unconfigured; apt-get brings them
if ! apt-get -f install -y -qq; then
  apt-get update -qq
  apt-get -f install -y -qq
fi
dpkg-query -W -f='${Status}' qxbalanca | grep -q "install ok installed" || falha "the package is not installed"

echo "== programs from /usr/bin, without a display"
versao="$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/qxbalanca --version)"
echo "$versao"
[[ "$versao" =~ ^qxbalanca\ [0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]] || falha "unexpected --version: $versao"
env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/qxbalanca --help | grep -q "^Uso: qxbalanca" || falha "--help"
/usr/bin/xbase --help | grep -q "xbase info" || falha "xbase --help"

echo "== desktop entry, icon, settings folder"
desktop-file-validate /usr/share/applications/qxbalanca.desktop
grep -q "^Name=Q.X. Balança$" /usr/share/applications/qxbalanca.desktop || falha "desktop entry name"
for lado in 16 32 48 256; do
  [ -s "/usr/share/icons/hicolor/${lado}x${lado}/apps/qxbalanca.png" ] || falha "no ${lado}px icon"
done
[ "$(stat -c '%U:%G %a' /etc/qxbalanca)" = "root:qxbalanca 2775" ] || falha "/etc/qxbalanca: $(stat -c '%U:%G %a' /etc/qxbalanca)"
[ "$(stat -c '%U:%G %a' /etc/qxbalanca/Balanca.ini)" = "root:qxbalanca 660" ] ||
  falha "Balanca.ini: $(stat -c '%U:%G %a' /etc/qxbalanca/Balanca.ini)"

echo "== a small company configured in /etc/qxbalanca/Balanca.ini"
build/tools/demo/qxdemo "$tmp/empresa" >/dev/null
cp "$tmp/empresa/Balanca.ini" /etc/qxbalanca/Balanca.ini  # into the file: it keeps its owner and mode
senha="teste-$RANDOM$RANDOM"
QX_DEMO_SENHA_ADMIN="$senha" QX_DEMO_SENHA_OPERADOR="$senha" \
  /usr/bin/qxaccess-setup --ini /etc/qxbalanca/Balanca.ini --demo
# An operator as the post-install text says: in the group, owning the company's folder.
useradd --system --no-create-home --home-dir "$tmp" --shell /usr/sbin/nologin "$operador"
adduser --quiet "$operador" qxbalanca
chown -R "$operador:" "$tmp"

echo "== the installed program started by the operator, until its main window is shown"
log="$tmp/qxbalanca.log"
setpriv --reuid="$operador" --regid="$operador" --init-groups \
  env -u QXBALANCA_INI -u DISPLAY -u WAYLAND_DISPLAY HOME="$tmp" QT_QPA_PLATFORM=offscreen \
  XDG_RUNTIME_DIR="$tmp" QT_LOGGING_RULES="qx.app.info=true" \
  /usr/bin/qxbalanca ADMIN "$senha" >"$log" 2>&1 &
pid=$!
mostrada=""
for _ in $(seq 600); do  # 60 s at most
  if grep -q "main window shown" "$log"; then mostrada=1; break; fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=""
if [ -z "$mostrada" ]; then
  cat "$log" >&2
  falha "the installed program did not show its main window"
fi
# Start-up wrote the missing keys into the system settings as the operator; owner, group and mode stay.
grep -q "^OrdPesagem=" /etc/qxbalanca/Balanca.ini || falha "start-up did not write /etc/qxbalanca/Balanca.ini"
stat -c '%G %a' /etc/qxbalanca/Balanca.ini | grep -qx "qxbalanca 660" ||
  falha "Balanca.ini after the operator's save: $(stat -c '%U:%G %a' /etc/qxbalanca/Balanca.ini)"

echo "== remove, then purge"
dpkg -r qxbalanca >/dev/null
[ ! -e /usr/bin/qxbalanca ] || falha "/usr/bin/qxbalanca left after removal"
[ -f /etc/qxbalanca/Balanca.ini ] || falha "removal dropped the edited settings"
dpkg --purge qxbalanca >/dev/null
[ ! -e /etc/qxbalanca ] || falha "/etc/qxbalanca left after purge: $(ls -la /etc/qxbalanca)"
dpkg-statoverride --list | grep -q qxbalanca && falha "status overrides left after purge"
echo "test-package.sh: the package installs, starts the program on a company configured in /etc/qxbalanca," \
     "and is removed cleanly."
