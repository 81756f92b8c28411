#!/usr/bin/env bash
# Checks that each header of the bridge's kernels compiles on its own, for
# every target of engine/simd_targets.h: bridge/layout_kernels_impl.h and
# every bridge/ header it includes, directly or not, each in a translation
# unit of its own that defines VORAL_SIMD_TARGET and includes it alone, with
# the target's flags where this compiler builds the target, without them
# elsewhere (as a kernel file compiles for another architecture, or for
# MinGW-w64's AVX). -Wall -Wextra -Werror; a header that uses what another
# declares without including it fails. First a header that does so (a copy
# of one with its includes of bridge/ headers dropped) must fail, so that
# the check is known to tell.
#
#   layout_headers_check.sh CXX ROOT OPENCV_INCLUDE XSIMD_INCLUDE
set -euo pipefail
cxx=$1
root=$2
opencv_include=$3
xsimd_include=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# xsimd through a folder of its own: its folder may be /usr/include, which
# as a system folder named again would upset the C++ headers' #include_next.
mkdir "$work/include"
ln -s "$xsimd_include/xsimd" "$work/include/xsimd"

# Every target of the list, "name flags..." a line, its flags only where this
# compiler builds the target with them.
cat >"$work/targets.cpp" <<'EOF'
#include "engine/simd_targets.h"
#define VORAL_TARGET_LINE(ctx, name, arch, gcc, msvc, features, mingw) \
  voral_target name VORAL_SIMD_ARCH_##arch VORAL_SIMD_MINGW_##mingw gcc
VORAL_SIMD_TARGETS(VORAL_TARGET_LINE, ~)
EOF
"$cxx" -std=c++17 -E -P -I"$root" "$work/targets.cpp" | tr -d '"' | sed 's/voral_target /\n/g' |
  awk 'NF >= 3 { flags = ""; if ($2 == 1 && $3 == 1) for (i = 4; i <= NF; ++i) flags = flags " " $i
                 print $1 flags }' >"$work/targets"
if [ ! -s "$work/targets" ]; then
  echo "no target read from engine/simd_targets.h"
  exit 1
fi

# The header and the bridge/ headers it includes, and those they include.
impl=bridge/layout_kernels_impl.h
headers=("$impl")
for ((i = 0; i < ${#headers[@]}; ++i)); do
  while read -r included; do
    case " ${headers[*]} " in
    *" $included "*) ;;
    *) headers+=("$included") ;;
    esac
  done < <(sed -n 's|^#include "\(bridge/[a-z0-9_]*\.h\)"$|\1|p' "$root/${headers[i]}")
done
if [ ${#headers[@]} -lt 2 ]; then
  echo "no bridge/ header included by $impl"
  exit 1
fi

# compile HEADER TARGET FLAGS... INCLUDE-DIR...: the header alone for the
# target; its output in $work/<header>.<target>.log.
compile() {
  local header=$1 target=$2
  shift 2
  local log
  log=$work/$(basename "$header" .h).$target.log
  # The source in the work folder, where a quoted include is looked for
  # first: it holds no bridge/ folder.
  printf '#define VORAL_SIMD_TARGET %s\n#include "%s"\n' "$target" "$header" >"$log.cpp"
  (cd "$work" && "$cxx" -std=c++17 -Wall -Wextra -Werror -fsyntax-only "$@" -I"$root" \
    -isystem "$opencv_include" -isystem "$work/include" "$log.cpp") >"$log" 2>&1
}

# The control: the mask blocks' header less its includes of bridge/ headers,
# ahead of the real one, uses smaller() and transposeBytes8() undeclared.
control=bridge/layout_mask_blocks.h
mkdir -p "$work/control/bridge"
grep -v '^#include "bridge/' "$root/$control" >"$work/control/$control"
read -r control_target control_flags <"$work/targets"
# shellcheck disable=SC2086
if compile "$control" "$control_target" $control_flags -I"$work/control"; then
  echo "$control without its bridge/ includes compiled for $control_target: the check would not tell"
  exit 1
fi

# Four compiles at a time.
while read -r target flags; do
  for header in "${headers[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge 4 ]; do wait -n || true; done
    # shellcheck disable=SC2086
    (if compile "$header" "$target" $flags; then touch "$work/$(basename "$header" .h).$target.ok"; fi) &
  done
done <"$work/targets"
for job in $(jobs -p); do wait "$job"; done

status=0
count=0
while read -r target flags; do
  for header in "${headers[@]}"; do
    count=$((count + 1))
    name=$(basename "$header" .h)
    if [ ! -e "$work/$name.$target.ok" ]; then
      echo "$header does not compile alone for $target (${flags:-no flags}):"
      head -n 20 "$work/$name.$target.log" | sed 's/^/    | /'
      status=1
    fi
  done
done <"$work/targets"
if [ "$status" -eq 0 ]; then
  echo "$count compiles: ${headers[*]}, each alone, for $(cut -d' ' -f1 "$work/targets" | tr '\n' ' ')"
fi
exit "$status"
