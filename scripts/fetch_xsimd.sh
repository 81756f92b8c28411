#!/usr/bin/env bash
# Fetches Debian's xsimd headers (libxsimd-dev) of another suite, for
# building against a release other than the installed one, and prints the
# folder to give CMake as VORAL_XSIMD_INCLUDE_DIR:
#
#   inc=$(bash scripts/fetch_xsimd.sh trixie)   # xsimd 13.2 (Debian 13)
#   cmake -S . -B build-xsimd-trixie -DVORAL_XSIMD_INCLUDE_DIR="$inc"
#
# Nothing is installed and the machine's package configuration is left as
# it is: apt-get reads a source list of its own, written into a scratch
# folder with the package lists, for the same archive host that the
# machine's sources name (deb.debian.org when they name none), and
# downloads the package, which dpkg -x unpacks into the cache:
#
#   ${VORAL_CACHE_DIR:-~/.cache/voral}/xsimd/SUITE/
#
# A suite whose headers are in the cache is not fetched again; remove its
# folder to take the suite's current package. Progress goes to stderr, the
# folder alone to stdout.
set -euo pipefail

if [ $# -ne 1 ] || [[ ! $1 =~ ^[a-z][a-z0-9-]*$ ]]; then
  echo "usage: $0 SUITE   (a Debian suite or codename: trixie, sid, ...)" >&2
  exit 2
fi
suite=$1
cache=${VORAL_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/voral}/xsimd/$suite
include=$cache/usr/include

if [ -f "$include/xsimd/config/xsimd_config.hpp" ]; then
  echo "fetch_xsimd: $suite from the cache ($(cat "$cache/version" 2>/dev/null || echo '?'))" >&2
  echo "$include"
  exit 0
fi

# The first Debian archive (not the security archive) that the machine's
# sources name, in either format.
mirror() {
  local files=()
  [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
  for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && files+=("$f")
  done
  [ ${#files[@]} -gt 0 ] || return 0
  sed -n -e 's/^URIs:[[:space:]]*//p' \
    -e 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]\+\).*/\2/p' "${files[@]}" |
    tr ' ' '\n' | grep -E '^https?://[^/]+/debian/?$' | head -n 1 || true
}
uri=$(mirror)
uri=${uri:-http://deb.debian.org/debian}
uri=${uri%/}

keyring=/usr/share/keyrings/debian-archive-keyring.gpg
if [ ! -f "$keyring" ]; then
  echo "fetch_xsimd: $keyring missing (Debian's debian-archive-keyring)" >&2
  exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/lists/partial" "$scratch/cache/archives/partial" "$scratch/deb"
echo "deb [signed-by=$keyring] $uri $suite main" >"$scratch/sources.list"
: >"$scratch/status"
apt_options=(
  -o "Dir::Etc::sourcelist=$scratch/sources.list" -o "Dir::Etc::sourceparts=-"
  -o "Dir::State::Lists=$scratch/lists" -o "Dir::Cache=$scratch/cache"
  -o "Dir::State::status=$scratch/status"
  # Header-only: the machine's own architecture's package lists suffice.
  -o "APT::Architecture=$(dpkg --print-architecture)" -o "APT::Architectures=$(dpkg --print-architecture)"
)
# As root, apt hands downloads to its unprivileged user, which cannot write
# into this user's scratch folder.
if [ "$(id -u)" -eq 0 ]; then apt_options+=(-o "APT::Sandbox::User=root"); fi

echo "fetch_xsimd: libxsimd-dev of $suite from $uri" >&2
apt-get "${apt_options[@]}" -q update >&2
(cd "$scratch/deb" && apt-get "${apt_options[@]}" -q download libxsimd-dev >&2)
deb=$(find "$scratch/deb" -name 'libxsimd-dev_*.deb' -print -quit)
if [ -z "$deb" ]; then
  echo "fetch_xsimd: no libxsimd-dev downloaded for $suite" >&2
  exit 1
fi
version=$(dpkg-deb -f "$deb" Version)

# Unpacked beside the cache, then moved in whole, so that an interrupted run
# leaves no half folder that a later run would take.
mkdir -p "$(dirname "$cache")"
staging=$(mktemp -d "$cache.XXXXXX")
dpkg -x "$deb" "$staging"
echo "$version" >"$staging/version"
if [ ! -f "$staging/usr/include/xsimd/config/xsimd_config.hpp" ]; then
  rm -rf "$staging"
  echo "fetch_xsimd: the package holds no xsimd/config/xsimd_config.hpp" >&2
  exit 1
fi
rm -rf "$cache"
mv "$staging" "$cache"
echo "fetch_xsimd: $suite: libxsimd-dev $version in $cache" >&2
echo "$include"
