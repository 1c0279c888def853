#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent and non-interactive.
# With --powercut it also installs what the emulated-machine tests need (QEMU, Debian's kernel, busybox, and
# Samba with the SMB client for the file-share test; about 450 MB); the build and CI call it so, the program
# alone does not need them. With --package it installs what the package test (scripts/test-package.sh) needs:
# lintian and the desktop entry checker.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-ibase
  qt6-serialport-dev libqt6svg6 libgl-dev qt6-translations-l10n
  libgtest-dev libgmock-dev libsqlite3-dev
  clang libclang-rt-14-dev
  python3 python3-dbfread libdbd-xbase-perl
  socat xvfb xauth
  libxlsxwriter-dev
  cups printer-driver-cups-pdf libcups2-dev poppler-utils
  libcurl4-openssl-dev openssl python3-aiosmtpd
  libssl-dev libfbclient2 firebird3.0-server-core firebird3.0-utils firebird3.0-server
)
if [ "${1:-}" = "--powercut" ]; then
  # The emulated machine: QEMU without KVM, Debian's kernel and its modules, a busybox initramfs, an ext4 disk.
  PACKAGES=(qemu-system-x86 linux-image-amd64 busybox-static kmod cpio gzip e2fsprogs strace samba cifs-utils)
  # The guest gets an initramfs of its own: the kernel package need not build one for this machine.
  export INITRD=No
fi

if [ "${1:-}" = "--package" ]; then
  PACKAGES=(lintian desktop-file-utils)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# Samba is only for the emulated machine's share: its service must not start on this machine. A policy that
# refuses service starts is put in place for the installation when there is none.
policy=/usr/sbin/policy-rc.d
if [ "${1:-}" = "--powercut" ] && [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$policy" >/dev/null
  $SUDO chmod +x "$policy"
  trap '$SUDO rm -f "$policy"' EXIT
fi
$SUDO env INITRD="${INITRD:-}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
