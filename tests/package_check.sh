#!/usr/bin/env bash
# Installs the Octave package into a temporary prefix with pkg, loads it,
# calls the functions (and their help), and uninstalls it. The install has
# package lists of its own (pkg prefix, local_list, global_list all in the
# temporary folder), so that a voral the user installed, locally or globally,
# neither gets in its way nor is touched by it: the user's and the global
# lists, and the files of every package they name, are compared before and
# after the run.
set -euo pipefail
archive=$1
octave=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cd "$prefix"
run() { "$octave" --no-gui --no-window-system --norc --quiet --eval "$1"; }

# The user's own package lists (as the user's Octave finds them) and the
# packages they name: each list's path and checksum, each package's name,
# version and folder, and a checksum of every file in those folders.
users_packages() {
  local listing
  listing=$(run "
    for which = {'global_list', 'local_list'}
      f = pkg (which{1});
      if exist (f, 'file')
        printf ('list\t%s\t%s\t%s\n', which{1}, f, hash ('md5', fileread (f)));
      else
        printf ('list\t%s\t%s\tabsent\n', which{1}, f);
      end
    end
    [user_pkgs, global_pkgs] = pkg ('list');
    for l = {user_pkgs, global_pkgs; 'local', 'global'}
      for k = 1:numel (l{1})
        p = l{1}{k};
        printf ('package\t%s\t%s %s\t%s\t%s\n', l{2}, p.name, p.version, p.dir, p.archprefix);
      end
    end
    disp ('listed')") || return 1
  [ "${listing##*$'\n'}" = listed ] || return 1
  printf '%s\n' "$listing"
  printf '%s\n' "$listing" | awk -F '\t' '$1 == "package" { print $4; print $5 }' | sort -u | while IFS= read -r dir; do
    if [ -d "$dir" ]; then
      find "$dir" -type f -exec md5sum {} + | sort -k2 || return 1
    fi
  done
}
before=$(users_packages) || { echo "the user's packages could not be listed" >&2; exit 1; }

HOME="$prefix" run "
  pkg prefix '$prefix/pkg' '$prefix/pkg-arch';
  pkg local_list '$prefix/octave_packages';
  pkg global_list '$prefix/octave_packages_global';
  assert (isempty (pkg ('list')), 'the private lists start empty');
  pkg install -local '$archive';
  pkg load voral;
  assert (! isempty (strfind (which ('VORAL_classifier'), '$prefix')));
  assert (isequal (VORAL_classifier ([1 1; 1 4], 2, 0.9), logical ([1 1; 1 0])));
  assert (! isempty (strfind (which ('VORAL_statistic'), '$prefix')));
  S = VORAL_statistic ([1 1; 1 4], 2);
  assert (isa (S, 'single') && all (isnan (S([1 2 3]))) && S(2, 2) >= 0.8 && S(2, 2) < 0.9);
  assert (! isempty (strfind (evalc ('help VORAL_statistic'), 'S = VORAL_statistic(IMAGE, N)')));
  assert (isequal (liftfloor ([0 0.5; -3 2]), [0.0625 0.5; 0.0625 2]));
  assert (! isempty (strfind (evalc ('help liftfloor'), 'B = liftfloor(A)')));
  assert (! isempty (strfind (which ('VORAL_threshold'), '$prefix')));
  assert (! isempty (strfind (evalc ('help VORAL_looks'), 'L = VORAL_looks(AMPLITUDE)')));
  assert (abs (VORAL_looks ([1 2]) - 2.3941666180604724) < 1e-12);
  t = VORAL_threshold (7, 4, 1e-3);
  assert (t > 0.2 && t < 0.25);
  try
    VORAL_classifier (1, 2, 3);
  catch e
    assert (e.identifier, 'ToolboxKestro:ZELM:VORAL_classifier');
  end
  pkg unload voral;
  pkg uninstall -local voral;
  names = cellfun (@(p) p.name, pkg ('list'), 'UniformOutput', false);
  assert (! any (strcmp (names, 'voral')), 'the package is gone after uninstall');
  assert (isempty (dir ('$prefix/pkg/voral*')), 'its files are gone');
  disp ('package installed, loaded, called and uninstalled');
"

after=$(users_packages) || { echo "the user's packages could not be listed" >&2; exit 1; }
if [ "$before" != "$after" ]; then
  echo "the run changed the user's or the global packages:" >&2
  diff <(printf '%s\n' "$before") <(printf '%s\n' "$after") >&2 || true
  exit 1
fi
echo "the user's and the global packages are as they were:"
printf '%s\n' "$before" | grep -E '^(list|package)'$'\t'
