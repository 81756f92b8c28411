#!/usr/bin/env bash
# Installs the package with pip the way python/README.md says, offline and
# from Debian's packages only: a venv with the system's site packages
# (Debian's Python is externally managed), pip without build isolation or
# dependencies, and calls the installed package from outside the repository.
#   pip_install_check.sh REPOSITORY [PYTHON]
set -euo pipefail
root=$1
python=${2:-/usr/bin/python3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy of the sources, so that pip's in-tree build leaves the checkout alone.
mkdir "$work/src"
(cd "$root" && git ls-files -z --cached --others --exclude-standard 2>/dev/null ||
   find . -path ./build\* -prune -o -type f -print0) |
  (cd "$root" && xargs -0 cp --parents -t "$work/src")
"$python" -m venv --system-site-packages "$work/venv"
PIP_NO_INDEX=1 CMAKE_BUILD_PARALLEL_LEVEL=${JOBS:-2} \
  "$work/venv/bin/pip" install -v --no-build-isolation --no-deps "$work/src/python" >"$work/pip.log" 2>&1 ||
  { tail -n 40 "$work/pip.log"; exit 1; }
# Configured without the MEX files, so without needing Octave, for the venv.
grep -q "MEX files, Octave package and Octave tests: skipped" "$work/pip.log" ||
  { echo "pip's build configured the MEX files"; exit 1; }
grep -q "Python package: $work/venv/bin/python" "$work/pip.log" ||
  { echo "pip's build not for the venv's interpreter:"; grep "Python package" "$work/pip.log"; exit 1; }
cd "$work"
"$work/venv/bin/python" - <<'PY'
import numpy as np
import voral
assert "/venv/" in voral.__file__, voral.__file__
assert voral.classify(np.array([[1.0, 1.0], [1.0, 4.0]]), 2, 0.9).tolist() == [[True, True], [True, False]]
assert voral.liftfloor(np.array([[0, 0.5], [-3, 2]])).tolist() == [[0.0625, 0.5], [0.0625, 2.0]]
assert abs(voral.looks(np.array([1.0, 2.0]))[0] - 2.3941666180604724) < 1e-12
assert 0.2 < voral.threshold(7, 4, 1e-3) < 0.25
print("pip-installed voral runs from", voral.__file__)
PY
