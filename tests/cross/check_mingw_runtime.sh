#!/usr/bin/env bash
# Links a MEX DLL with the linker flags that build_voral_mex gives each
# host's mex for 'win64-mingw' (read from its dry run in Octave), in the
# order in which that host's mex puts them on its link line, with MinGW-w64's
# posix-thread compiler (that of MATLAB's add-on and of MSYS2), against
# import libraries of the host's API found by -l in a folder whose name holds
# a space, named as that host names them:
#   MATLAB  LDFLAGS, LDTYPE, the export .def, objects, then LINKLIBS:
#           -L"<folder>" -llibmx -llibmex -llibmat -lm  (libmx.lib, ...)
#   Octave  objects, its shared-library flags (which export every symbol),
#           LDFLAGS from the environment, then -L<folder> -loctinterp -loctave
#           (liboctinterp.dll.a, liboctave.dll.a)
# Each DLL must import only the host's API and Windows' own DLLs, nothing of
# libstdc++, libgcc_s or libwinpthread, and export mexFunction alone
# (tests/cross/check_dll_imports.sh). The same links without those flags
# must import all three runtime DLLs, so that the gateway
# (tests/cross/runtime_fixture.cpp) is known to need each of them.
#
# With CORE_DIR, a self-contained OpenCV core built by the same compiler,
# the MEX files are then built as each host's mex builds them from
# build_voral_mex's dry run with 'OpenCVCore' (tests/cross/mingw_mex_commands.m)
# and held to the same imports and exports; with VORAL_MEX_HOST, the
# stand-in host's voral_mex_host.exe (tests/cross/wine_host) beside its
# libmx.dll and libmex.dll, and WINE, those of MATLAB's link are called by it
# under Wine.
#
#   check_mingw_runtime.sh ROOT OCTAVE [CORE_DIR]   (compiler: MINGW_CXX)
set -euo pipefail
root=$1
octave=$2
core=${3:-}
cxx=${MINGW_CXX:-x86_64-w64-mingw32-g++-posix}
dlltool=${DLLTOOL:-x86_64-w64-mingw32-dlltool}
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
if ! command -v "$cxx" >/dev/null; then
  echo "FAIL: $cxx not found (scripts/setup.sh installs g++-mingw-w64-x86-64-posix)"
  exit 1
fi
model=$("$cxx" -v 2>&1 | sed -n 's/^Thread model: //p')
if [ "$model" != posix ]; then
  echo "FAIL: $cxx is of the thread model '$model', not posix"
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The link variables of the dry run, one line each: HOST NAME VALUE. A dry
# run looks into none of the folders it is given.
"$octave" --no-gui --no-window-system --norc --quiet --eval "
  addpath('$root/scripts');
  fid = fopen('$work/flags', 'w');
  for host = {'matlab', 'octave'}
    calls = build_voral_mex('$work/out', 'DryRun', true, 'Host', host{1}, 'Platform', 'win64-mingw', ...
                            'OpenCVInclude', 'C:\\opencv\\include', 'OpenCVLib', 'C:\\opencv\\lib', ...
                            'OpenCVLibName', 'opencv_core4100', 'XsimdInclude', 'C:\\xsimd\\include');
    link = calls(find(strcmp({calls.step}, 'link'), 1));
    vars = [link.env; cell(0, 2)];
    for a = link.args(~cellfun(@isempty, regexp(link.args, '^[A-Z]+=', 'once')))
      eq = find(a{1} == '=', 1);
      vars(end + 1, :) = {a{1}(1:eq - 1), a{1}(eq + 1:end)};
    end
    for v = 1:rows(vars)
      fprintf(fid, '%s %s %s\n', host{1}, vars{v, 1}, vars{v, 2});
    end
  end
  fclose(fid);" >"$work/octave.log" 2>&1 || {
  echo "FAIL: the dry run of build_voral_mex"
  cat "$work/octave.log"
  exit 1
}
# value HOST NAME [DEFAULT]: the variable as the host sees it, the host's
# default in place of $NAME.
value() {
  local v
  v=$(sed -n "s/^$1 $2 //p" "$work/flags")
  v=${v//\$$2/${3:-}}
  printf '%s' "$v"
}
echo "dry run: matlab LDFLAGS=$(value matlab LDFLAGS '$LDFLAGS')"
echo "dry run: octave LDFLAGS=$(value octave LDFLAGS)"
if [ -z "$(value matlab LDFLAGS)" ] || [ -z "$(value octave LDFLAGS)" ]; then
  echo "FAIL: no LDFLAGS for win64-mingw in the dry run"
  cat "$work/flags"
  exit 1
fi

# The hosts' import libraries, from the .def files of the MEX API; Octave's
# liboctinterp holds the mx and mex functions.
matlab_lib="$work/matlab root/extern/lib/win64/mingw64"
octave_lib="$work/octave root/mingw64/lib"
mkdir -p "$matlab_lib" "$octave_lib"
api=$root/cmake/mex_api
printf 'LIBRARY libmat.dll\nEXPORTS\n  matOpen\n' >"$work/libmat.def"
{
  echo 'LIBRARY liboctinterp.dll'
  echo 'EXPORTS'
  grep -h '^  [a-zA-Z]' "$api/libmx.def" "$api/libmex.def"
} >"$work/liboctinterp.def"
printf 'LIBRARY liboctave.dll\nEXPORTS\n  octave_vformat\n' >"$work/liboctave.def"
"$dlltool" -d "$api/libmx.def" -l "$matlab_lib/libmx.lib"
"$dlltool" -d "$api/libmex.def" -l "$matlab_lib/libmex.lib"
"$dlltool" -d "$work/libmat.def" -l "$matlab_lib/libmat.lib"
"$dlltool" -d "$work/liboctinterp.def" -l "$octave_lib/liboctinterp.dll.a"
"$dlltool" -d "$work/liboctave.def" -l "$octave_lib/liboctave.dll.a"
# MATLAB's mex exports the gateway by a .def file of its own.
printf 'EXPORTS\n  mexFunction\n' >"$work/mexFunction.def"

"$cxx" -std=c++17 -O2 -Wall -Wextra -Werror -I"$api" -c "$root/tests/cross/runtime_fixture.cpp" \
  -o "$work/gateway.o"

# link HOST OUTPUT LDFLAGS LINKLIBS: the host's link line, parsed as its
# shell would parse it (the variables hold quoted paths).
link() {
  local host=$1 out=$2 ldflags=$3 linklibs=$4 line
  if [ "$host" = matlab ]; then
    line="\"$cxx\" $ldflags -shared -s \"$work/mexFunction.def\" \"$work/gateway.o\" $linklibs -o \"$out\""
  else
    line="\"$cxx\" -o \"$out\" \"$work/gateway.o\" -shared -Wl,--export-all-symbols -Wl,--enable-auto-import $ldflags $linklibs"
  fi
  echo "$host: $line" >>"$work/links.log"
  eval "$line" >>"$work/links.log" 2>&1
}

status=0
matlab_ldflags='-m64 -Wl,--no-undefined'
matlab_linklibs="-L\"$matlab_lib\" -llibmx -llibmex -llibmat -lm"
octave_linklibs="-L\"$octave_lib\" -loctinterp -loctave"
for host in matlab octave; do
  if [ "$host" = matlab ]; then
    ldflags=$(value matlab LDFLAGS "$matlab_ldflags")
    linklibs=$(value matlab LINKLIBS "$matlab_linklibs")
    [ -n "$linklibs" ] || linklibs=$matlab_linklibs
    bare_ldflags=$matlab_ldflags
    bare_linklibs=$matlab_linklibs
    dlls='libmx.dll libmex.dll'
  else
    ldflags=$(value octave LDFLAGS)
    linklibs=$octave_linklibs
    bare_ldflags=
    bare_linklibs=$octave_linklibs
    dlls='liboctinterp.dll'
  fi
  out=$work/gateway_$host.mexw64
  if ! link "$host" "$out" "$ldflags" "$linklibs"; then
    echo "FAIL: $host: the link with build_voral_mex's flags failed"
    tail -n 20 "$work/links.log"
    status=1
    continue
  fi
  if ! MEX_API_DLLS=$dlls OBJDUMP=$objdump bash "$root/tests/cross/check_dll_imports.sh" "$out" |
      sed "s|^$work/||"; then
    echo "FAIL: $host: imports or exports beyond the host's API and Windows"
    status=1
  fi
  bare=$work/bare_$host.mexw64
  if ! link "$host" "$bare" "$bare_ldflags" "$bare_linklibs"; then
    echo "FAIL: $host: the link without build_voral_mex's flags failed"
    tail -n 20 "$work/links.log"
    status=1
    continue
  fi
  bare_imports=$("$objdump" -p "$bare" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
  for runtime in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    if ! grep -qxF "$runtime" <<<"$bare_imports"; then
      echo "FAIL: $host: linked without the flags, the gateway does not import $runtime"
      status=1
    fi
  done
done
[ "$status" -eq 0 ] && echo "both hosts' links import no runtime DLL of MinGW-w64 and export only mexFunction"
if [ -z "$core" ] || [ "$status" -ne 0 ]; then
  exit $status
fi

# The MEX files, built by each host's commands against the core. xsimd's
# headers alone: /usr/include itself would shadow the target's.
mkdir -p "$work/xsimd include"
ln -s /usr/include/xsimd "$work/xsimd include/xsimd"
for host in matlab octave; do
  out="$work/mex out/$host"
  mkdir -p "$out"
  "$octave" --no-gui --no-window-system --norc --quiet --eval "
    addpath('$root/scripts', '$root/tests/cross');
    calls = build_voral_mex('$out', 'DryRun', true, 'Host', '$host', 'Platform', 'win64-mingw', ...
                            'OpenCVCore', '$core', 'XsimdInclude', '$work/xsimd include');
    api_dir = '$octave_lib';
    if strcmp('$host', 'matlab')
      api_dir = '$matlab_lib';
    end
    commands = mingw_mex_commands(calls, '$host', '$cxx', '$api', api_dir, '$work');
    linking = ~cellfun(@isempty, regexp(commands, ' -shared '));
    for part = {'compile', 'link'; ~linking, linking}
      fid = fopen(['$work/$host-' part{1} '.txt'], 'w');
      fprintf(fid, '%s\n', commands{part{2}});
      fclose(fid);
    end" >"$work/$host-commands.log" 2>&1 || {
    echo "FAIL: $host: the commands of build_voral_mex's dry run with the core"
    cat "$work/$host-commands.log"
    exit 1
  }
  echo "$host: compiling $(wc -l <"$work/$host-compile.txt") files, then linking $(wc -l <"$work/$host-link.txt") MEX files, as its mex does"
  if ! xargs -d '\n' -P "$(nproc)" -I{} bash -c {} <"$work/$host-compile.txt" >"$work/$host-build.log" 2>&1 ||
    ! xargs -d '\n' -I{} bash -c {} <"$work/$host-link.txt" >>"$work/$host-build.log" 2>&1; then
    echo "FAIL: $host: the build failed"
    grep -E 'error|warning' "$work/$host-build.log" | sort -u | head -n 20
    exit 1
  fi
  dlls='libmx.dll libmex.dll'
  [ "$host" = octave ] && dlls=liboctinterp.dll
  if ! MEX_API_DLLS=$dlls OBJDUMP=$objdump bash "$root/tests/cross/check_dll_imports.sh" "$out"/*.mex* |
      sed "s|^$out/|$host: |"; then
    echo "FAIL: $host: the MEX files import or export beyond the host's API and Windows"
    status=1
  fi
done
if [ "$status" -eq 0 ] && [ -n "${VORAL_MEX_HOST:-}" ]; then
  if ! (cd "$(dirname "$VORAL_MEX_HOST")" && ${WINE:-wine} "./$(basename "$VORAL_MEX_HOST")" \
      "Z:$work/mex out/matlab") >"$work/host.log" 2>&1; then
    echo "FAIL: the stand-in host under Wine, with the MEX files of MATLAB's link"
    tail -n 15 "$work/host.log"
    status=1
  else
    echo "the stand-in host under Wine: $(grep -c '^ok:' "$work/host.log") checks hold for the MEX files of MATLAB's link"
  fi
fi
[ "$status" -eq 0 ] && echo "the MEX files, built as each host builds them against the core, import no runtime DLL of MinGW-w64"
exit $status
