#!/usr/bin/env bash
# Links both MEX files as MATLAB's mex does on Linux: MATLAB's compiler and
# linker command lines and default flags, its own version script (exporting
# mexFunction and mexfilerequiredapiversion) and version record, with the
# arguments that build_voral_mex gives MATLAB appended, and no version script
# of ours. Octave's MEX interface stands in for MATLAB's libraries. The files
# must link, export those two symbols only, need no newer C++ runtime than
# older MATLAB releases ship, load in Octave and give the CMake build's results.
set -euo pipefail
root=$1
mexdir=$2
octave=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() { "$octave" --no-gui --no-window-system --norc --quiet --eval "$1"; }
run "
  addpath ('$root/scripts', '$root/tests/matlab_link');
  calls = build_voral_mex ('$work/mex', 'DryRun', true, 'Host', 'matlab', 'Platform', 'glnxa64');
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
for mex in VORAL_classifier liftfloor; do
  bash "$root/tests/check_exports.sh" "$work/mex/$mex.mex" mexFunction mexfilerequiredapiversion
done
bash "$root/tests/check_abi_versions.sh" "$work/mex/VORAL_classifier.mex" "$work/mex/liftfloor.mex"
bash "$root/tests/compare_with_cmake_build.sh" "$mexdir" "$work/mex" "$octave"
echo "MEX files linked as by MATLAB load and agree with the CMake build"
