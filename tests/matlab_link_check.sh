#!/usr/bin/env bash
# Links the MEX files as MATLAB's mex does on Linux: MATLAB's compiler and
# linker command lines and default flags, its own version script (exporting
# mexFunction and mexfilerequiredapiversion) and version record, with the
# arguments that build_voral_mex gives MATLAB appended, and no version script
# of ours. Octave's MEX interface stands in for MATLAB's libraries. The files
# must link, export those two symbols only, need no newer C++ runtime than
# older MATLAB releases ship, load in Octave and give the CMake build's results.
# With a fourth argument, the folder of a self-contained OpenCV core, they are
# linked against it ('OpenCVCore') and must need only the C runtime.
# Usage: matlab_link_check.sh ROOT CMAKE_MEX_DIR OCTAVE [CORE_DIR]
set -euo pipefail
root=$1
mexdir=$2
octave=$3
core_option=
if [ -n "${4:-}" ]; then core_option=", 'OpenCVCore', '$4'"; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() { "$octave" --no-gui --no-window-system --norc --quiet --eval "$1"; }
run "
  addpath ('$root/scripts', '$root/tests/matlab_link');
  calls = build_voral_mex ('$work/mex', 'DryRun', true, 'Host', 'matlab', 'Platform', 'glnxa64'$core_option);
  commands = matlab_mex_commands (calls, '$(mkoctfile -p OCTINCLUDEDIR)', '$(mkoctfile -p OCTLIBDIR)', ...
                                  '$root/tests/matlab_link', '$work');
  linking = ! cellfun (@isempty, regexp (commands, ' -shared '));
  for part = {'compile', 'link'; ! linking, linking}
    fid = fopen (['$work/' part{1} '.txt'], 'w');
    fprintf (fid, '%s\\n', commands{part{2}});
    fclose (fid);
  end
"
mkdir -p "$work/mex"
echo "compiling $(wc -l <"$work/compile.txt") files, then linking $(wc -l <"$work/link.txt") MEX files, as MATLAB's mex does"
(cd "$work" && xargs -d '\n' -P "$(nproc)" -I{} bash -c {} <compile.txt && xargs -d '\n' -I{} bash -c {} <link.txt)
for mex in VORAL_classifier VORAL_statistic liftfloor; do
  bash "$root/tests/check_exports.sh" "$work/mex/$mex.mex" mexFunction mexfilerequiredapiversion
done
bash "$root/tests/check_abi_versions.sh" "$work/mex/VORAL_classifier.mex" "$work/mex/VORAL_statistic.mex" \
  "$work/mex/liftfloor.mex"
if [ -n "${4:-}" ]; then
  # Octave's interpreter library stands in for MATLAB's libmx and libmex.
  octinterp=$(readelf -d "$(mkoctfile -p OCTLIBDIR)/liboctinterp.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]$/\1/p')
  bash "$root/tests/check_needed.sh" --host "$octinterp" "$work/mex/VORAL_classifier.mex" \
    "$work/mex/VORAL_statistic.mex" "$work/mex/liftfloor.mex"
fi
bash "$root/tests/compare_with_cmake_build.sh" "$mexdir" "$work/mex" "$octave"
echo "MEX files linked as by MATLAB load and agree with the CMake build"
