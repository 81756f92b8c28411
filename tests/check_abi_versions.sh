#!/usr/bin/env bash
# Checks that MEX files need no C++ runtime newer than the one of older
# hosts: no GLIBCXX version above 3.4.28 and no CXXABI version above 1.3.12
# among their dynamic symbols. Prints each runtime version referenced, with
# the number of symbols and one of them.
set -euo pipefail
max_glibcxx=3.4.28
max_cxxabi=1.3.12
status=0
# True when version $1 is above version $2.
above() { [ "$1" != "$2" ] && [ "$(printf '%s\n%s\n' "$1" "$2" | sort -V | tail -1)" = "$1" ]; }
for file in "$@"; do
  refs=$(objdump -T "$file" | sed -nE 's/.*\((GLIBCXX|CXXABI)_([0-9.]+)\)[[:space:]]+(.*)$/\1 \2 \3/p')
  if [ -z "$refs" ]; then
    echo "$file: no GLIBCXX or CXXABI version referenced"
    continue
  fi
  echo "$file:"
  while read -r tag version; do
    count=$(awk -v t="$tag" -v v="$version" '$1 == t && $2 == v' <<<"$refs" | wc -l)
    example=$(awk -v t="$tag" -v v="$version" '$1 == t && $2 == v { print $3; exit }' <<<"$refs")
    echo "  ${tag}_$version: $count symbols, e.g. $example"
    limit=$max_glibcxx
    [ "$tag" = CXXABI ] && limit=$max_cxxabi
    if above "$version" "$limit"; then
      echo "  FAIL: ${tag}_$version is above ${tag}_$limit"
      status=1
    fi
  done < <(awk '{ print $1, $2 }' <<<"$refs" | sort -u -k1,1 -k2,2V)
done
# Not checked, but shown: the shared libraries that the files load, with the
# newest C++ runtime versions those need themselves.
newest_runtime() {
  objdump -T "$1" | grep -oE '\((GLIBCXX|CXXABI)_[0-9.]+\)' | tr -d '()' | sort -V |
    awk -F_ '{ last[$1] = $0 } END { for (t in last) printf "%s ", last[t] }'
}
for lib in $(for file in "$@"; do ldd "$file" | awk '$3 ~ /^\// { print $3 }'; done | sort -u); do
  case $lib in
    */libstdc++.so*) echo "note: the shared C++ runtime $lib is loaded with them" ;;
    *)
      newest=$(newest_runtime "$lib" || true)
      if [ -n "$newest" ]; then echo "note: $lib, loaded with them, needs up to $newest"; fi ;;
  esac
done
exit $status
