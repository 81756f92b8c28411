#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the demonstration
# need. Packages already installed are skipped; the package lists are
# refreshed only when something is missing. A package named NAME:ARCH of a
# foreign architecture (the aarch64 cross build's libraries) first has ARCH
# added to dpkg's architectures. When another apt-get or dpkg holds the
# package system's lock, each step waits for it.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libopencv-core-dev libopencv-imgproc-dev libxsimd-dev
  octave liboctave-dev
  googletest libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev
  python3-mpmath
  # OpenCV's source for the self-contained core (apt-get source), and the
  # static zlib that Debian's source of it leaves to the system
  dpkg-dev zlib1g-dev
  # the other compilers and the cross builds (scripts/cross_check.sh)
  # (MinGW-w64 in the posix thread model of MATLAB's add-on and of MSYS2:
  # x86_64-w64-mingw32-g++-posix)
  g++-11 g++-aarch64-linux-gnu g++-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix qemu-user
  # the self-contained core for Windows (its zlib) and the Windows tests under Wine
  libz-mingw-w64-dev wine64
  libopencv-core-dev:arm64 libgtest-dev:arm64
  libglx-dev:arm64 libblas-dev:arm64 liblapack-dev:arm64
)
# A name without an architecture means the machine's own (or "all"); once a
# foreign architecture is added, dpkg-query lists every architecture's
# package of that name, one line each.
native=$(dpkg --print-architecture)
installed() {
  local name=${1%%:*} want=${1#*:}
  if [ "$want" = "$1" ]; then want=$native; fi
  dpkg-query -W -f='${Architecture} ${Status}\n' "$name" 2>/dev/null |
    grep -Eq "^($want|all) install ok installed$"
}
missing=()
for p in "${packages[@]}"; do
  if ! installed "$p"; then missing+=("$p"); fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

# Runs its arguments; while they fail because another process holds the
# package system's lock, waits and runs them again (up to 30 minutes).
with_lock_wait() {
  local err status tries=0
  err=$(mktemp)
  while true; do
    status=0
    "${sudo_cmd[@]}" "$@" 2> >(tee "$err" >&2) || status=$?
    wait
    if [ "$status" -eq 0 ]; then rm -f "$err"; return 0; fi
    if ! grep -qi 'lock' "$err" || [ "$tries" -ge 180 ]; then rm -f "$err"; return "$status"; fi
    tries=$((tries + 1))
    echo "setup: the package system is locked by another process; waiting" >&2
    sleep 10
  done
}

for p in "${missing[@]}"; do
  case "$p" in
    *:*)
      arch=${p##*:}
      if [ "$arch" != "$native" ] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
        echo "setup: adding the architecture $arch"
        with_lock_wait dpkg --add-architecture "$arch"
      fi
      ;;
  esac
done

echo "setup: installing ${missing[*]}"
with_lock_wait apt-get -o DPkg::Lock::Timeout=1800 update
with_lock_wait env DEBIAN_FRONTEND=noninteractive \
  apt-get -o DPkg::Lock::Timeout=1800 install -y --no-install-recommends "${missing[@]}"
