# The emulated machine for tests that need their own kernel: Debian's kernel in QEMU (TCG, no KVM needed), a
# busybox initramfs that mounts the host's root read-only over 9p under a tmpfs overlay, the writable 9p share
# IO at its host path, and an optional raw disk. The guest runs IO/job.sh as root in that root, writes its
# output to IO/out.log and its exit status to IO/rc, then powers off. Sourced by the test scripts.

# guest_build OUT [MODULE...]: writes OUT/vmlinuz and OUT/initrd.gz from the installed kernel package; the
# initramfs loads the named modules (and what they need) too, since the guest cannot load modules on demand.
guest_build() {
  local out="$1" v kroot
  shift
  v=$(basename "$(ls /boot/vmlinuz-* 2>/dev/null | sort -V | tail -n 1)" | sed 's/^vmlinuz-//')
  if [ -z "$v" ] || [ ! -d "/lib/modules/$v" ]; then
    echo "no kernel in /boot: run scripts/install-deps.sh --powercut" >&2
    return 1
  fi
  mkdir -p "$out"
  kroot="$out/initramfs"
  rm -rf "$kroot"
  mkdir -p "$kroot"/{bin,dev,proc,sys,lower,rw,newroot,modules}
  cp /bin/busybox "$kroot/bin/busybox"
  cp "/boot/vmlinuz-$v" "$out/vmlinuz"
  local m f
  : > "$kroot/modules.list"
  for m in virtio_pci 9pnet_virtio 9p overlay virtio_blk crc32c_generic ext4 "$@"; do
    for f in $(modprobe -S "$v" --show-depends "$m" 2>/dev/null | awk '$1 == "insmod" {print $2}'); do
      if ! grep -qx "$(basename "$f")" "$kroot/modules.list"; then
        cp "$f" "$kroot/modules/"
        basename "$f" >> "$kroot/modules.list"
      fi
    done
  done
  cat > "$kroot/init" <<'INIT'
#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
for m in $(cat /modules.list); do insmod "/modules/$m"; done
io=$(sed -n 's/.*lab\.io=\([^ ]*\).*/\1/p' /proc/cmdline)
mount -t 9p -o trans=virtio,version=9p2000.L,ro,cache=loose,msize=512000 hostroot /lower
mount -t tmpfs tmpfs /rw
mkdir -p /rw/up /rw/wk
mount -t overlay -o lowerdir=/lower,upperdir=/rw/up,workdir=/rw/wk overlay /newroot
for d in proc sys dev tmp run; do mkdir -p /newroot/$d; done
mount -t proc proc /newroot/proc
mount -t sysfs sys /newroot/sys
mount -t devtmpfs dev /newroot/dev
mount -t tmpfs tmpfs /newroot/tmp
mount -t tmpfs tmpfs /newroot/run
mkdir -p "/newroot$io"
mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000 io "/newroot$io"
mkdir -p /newroot/data
chroot /newroot /bin/bash -c "cd '$io' && bash ./job.sh > out.log 2>&1; echo \$? > rc"
poweroff -f
INIT
  chmod +x "$kroot/init"
  (cd "$kroot" && find . | cpio -o -H newc --quiet | gzip -1) > "$out/initrd.gz"
}

# guest_start OUT IO DISK LOG: boots the machine in the background; GUEST_PID is QEMU's process id.
# GUEST_MEM sets its memory in MB (default 512).
# no_timer_check: on a busy host the emulated timer is slow enough for the kernel's IO-APIC timer check to
# fail and panic at boot.
guest_start() {
  local out="$1" io="$2" disk="$3" log="$4"
  local drive=()
  [ -n "$disk" ] && drive=(-drive "file=$disk,if=virtio,format=raw,cache=writeback")
  qemu-system-x86_64 -machine q35 -accel tcg -cpu max -smp 1 -m "${GUEST_MEM:-512}" -display none -monitor none \
    -serial "file:$log" -no-reboot -nic none \
    -kernel "$out/vmlinuz" -initrd "$out/initrd.gz" -append "console=ttyS0 quiet panic=-1 no_timer_check lab.io=$io" \
    -virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap \
    -virtfs "local,path=$io,mount_tag=io,security_model=none,multidevs=remap" \
    "${drive[@]}" </dev/null >/dev/null 2>&1 &
  GUEST_PID=$!
}

# guest_wait_file FILE SECONDS: true once FILE exists and is not empty, false after SECONDS or when QEMU ended.
guest_wait_file() {
  local file="$1" deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ]; do
    [ -s "$file" ] && return 0
    kill -0 "$GUEST_PID" 2>/dev/null || { [ -s "$file" ]; return; }
    sleep 0.1
  done
  return 1
}

# guest_stop: ends QEMU by its process id (a power cut when the guest still runs).
guest_stop() {
  if [ -n "${GUEST_PID:-}" ]; then
    kill -9 "$GUEST_PID" 2>/dev/null
    wait "$GUEST_PID" 2>/dev/null
    GUEST_PID=""
  fi
}
