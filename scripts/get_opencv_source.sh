#!/usr/bin/env bash
# Gets OpenCV's source from Debian's `opencv` source package for the
# machine's suite and unpacks it into CACHE_DIR; prints the unpacked folder.
# The package is fetched by `apt-get source` through a deb-src list of its
# own, in CACHE_DIR, for the mirror that the machine's apt sources use: the
# machine's own source lists and package lists are left as they are. A folder
# unpacked before is taken as it is, without any download.
# Usage: get_opencv_source.sh CACHE_DIR
set -euo pipefail
cache=$(mkdir -p "$1" && cd "$1" && pwd)

done_marker=$cache/source.done
if [ -f "$done_marker" ] && [ -d "$(cat "$done_marker")/modules/core" ]; then
  cat "$done_marker"
  exit 0
fi

. /etc/os-release
suite=${VERSION_CODENAME:?no VERSION_CODENAME in /etc/os-release}

# The mirror and keyring of the machine's source for that suite: deb822
# stanzas (*.sources) first, then one-line entries.
mirror=
keyring=
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  read -r mirror keyring < <(awk -v suite="$suite" '
    function flush() { if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " suite " ") && uri != "")
                         { print uri, (key == "" ? "-" : key); found = 1; exit } }
    /^[[:space:]]*$/ { flush(); types = suites = uri = key = ""; next }
    /^Types:/        { sub(/^Types:[[:space:]]*/, ""); types = $0 }
    /^Suites:/       { sub(/^Suites:[[:space:]]*/, ""); suites = $0 }
    /^URIs:/         { uri = $2 }
    /^Signed-By:/    { key = $2 }
    END { if (!found) flush() }' "$f") || true
  [ -n "$mirror" ] && break
done
if [ -z "$mirror" ]; then
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    mirror=$(awk -v suite="$suite" '$1 == "deb" {
               i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
               if ($(i + 1) == suite) { print $i; exit } }' "$f")
    [ -n "$mirror" ] && break
  done
fi
if [ -z "$mirror" ]; then
  echo "get_opencv_source: no apt source for the suite $suite in /etc/apt" >&2
  exit 1
fi
if [ -z "$keyring" ] || [ "$keyring" = - ]; then
  keyring=/usr/share/keyrings/debian-archive-keyring.gpg
fi

apt_dir=$cache/apt
rm -rf "$apt_dir"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial"
echo "deb-src [signed-by=$keyring] $mirror $suite main" >"$apt_dir/sources.list"
apt_opts=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o "Dir::Etc::sourceparts=-"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache::archives=$apt_dir/archives"
          -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache=" -o "APT::Get::List-Cleanup=0")
log=$apt_dir/apt.log
echo "get_opencv_source: opencv's source package of $suite from $mirror" >&2
if ! apt-get "${apt_opts[@]}" update >"$log" 2>&1; then
  tail -n 20 "$log" >&2
  exit 1
fi
unpack=$cache/unpack
rm -rf "$unpack"
mkdir -p "$unpack"
if ! (cd "$unpack" && apt-get "${apt_opts[@]}" source opencv) >>"$log" 2>&1; then
  tail -n 20 "$log" >&2
  exit 1
fi
# Only the unpacked tree is kept; the archives it came from go.
find "$unpack" -maxdepth 1 -type f -delete
source_dir=$(find "$unpack" -mindepth 1 -maxdepth 1 -type d -name 'opencv-*' -print -quit)
if [ -z "$source_dir" ] || [ ! -d "$source_dir/modules/core" ]; then
  echo "get_opencv_source: no OpenCV source unpacked in $unpack" >&2
  exit 1
fi
rm -rf "$apt_dir"
echo "$source_dir" >"$done_marker"
echo "$source_dir"
