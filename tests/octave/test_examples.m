function test_examples ()
  % The examples of every function's help and the README's Octave code run
  % as written, use no syntax that MATLAB does not read, give the values that
  % their comments show ("% [...]"), and do what their comments claim; the
  % scripts and folders that the README's and the docs' commands name exist.
  root = fullfile (fileparts (mfilename ("fullpath")), "..", "..");

  % Plots are the host's: stand-ins keep them off a machine without a display.
  stubs = tempname ();
  mkdir (stubs);
  for name = {"imagesc", "axis"}
    fid = fopen (fullfile (stubs, [name{1} ".m"]), "w");
    fprintf (fid, "function %s (varargin)\nend\n", name{1});
    fclose (fid);
  end
  state = warning ("off", "Octave:shadowed-function");
  addpath (stubs);
  unwind_protect
    check_help_examples (root);
    check_readme (root);
  unwind_protect_cleanup
    rmpath (stubs);
    warning (state);
    confirm_recursive_rmdir (false, "local");
    rmdir (stubs, "s");
  end_unwind_protect
  check_named_paths (root);
end

% Each function's example, and what its comments claim, on five seeds: the
% claims are about speckle, so they must hold for any draw, not one.
function check_help_examples (root)
  claims = {
    "VORAL_classifier", @(w) abs (mean (w.flat(:)) - 1e-3) < 3e-3 && mean (w.edge(:)) > 0.75, ...
        "about 0.1 % of the flat half marked, most of the step";
    "VORAL_statistic",  @(w) isa (w.S, "single") && all (isnan (w.S([1:3, end-2:end], 1))) ...
                             && abs (mean (w.flat(:)) - 0.13) < 0.01 ...
                             && abs (mean (w.flat(:) >= w.t) - 1e-3) < 3e-3 && w.same, ...
        "single with a NaN border, about 0.13 on the flat half, about 0.1 % above t, the classifier's mask";
    "VORAL_threshold",  @(w) abs (w.L / 4 - 1) < 0.05 && mean (w.flat(:)) < 4e-3 ...
                             && w.t == VORAL_threshold (7, w.L, 1e-3), ...
        "looks about 4, about 0.1 % of the flat half marked";
    "VORAL_looks",      @(w) looks_claims (w), "the looks and their standard error";
    "VORAL_calibrate",  @(w) abs (w.info.neighbour(1) / 0.6 - 1) < 0.1 && abs (w.info.neighbour(2) / 0.6 - 1) < 0.1 ...
                             && abs (mean (w.flat(:)) / 1e-2 - 1) < 0.5 && mean (w.flatPlain(:)) > 2 * mean (w.flat(:)), ...
        "a neighbour correlation about 0.6, about 1 % of the flat area marked, several times that with the plain threshold";
    "liftfloor",        @(w) isequal (w.B, [0.0625 0.5; 0.0625 2]) && all (isfinite (w.db(:))) ...
                             && all (w.A(:) > 0), "finite decibels, positive amplitudes";
  };
  files = [dir(fullfile (root, "classifier", "*.m")); dir(fullfile (root, "floorclamp", "*.m"))];
  names = cellfun (@(f) f(1:end-2), {files.name}, "UniformOutput", false);
  missing = setdiff (names, claims(:, 1));
  assert (isempty (missing), ["no claims checked for the example of " strjoin(missing, ", ")]);
  for k = 1:rows (claims)
    [name, holds, what] = claims{k, :};
    code = help_example (name);
    check_syntax (code, ["help " name]);
    for seed = 1:5
      rand ("seed", seed); randn ("seed", seed); randg ("seed", seed);
      w = run_code (code, ["help " name]);
      assert (holds (w), sprintf ("help %s (seed %d): the example no longer gives %s", name, seed, what));
    end
  end
end

function ok = looks_claims (w)
  % The example's comments: intensities give about 0.9 looks and the
  % warning; amplitudes about 3 whatever the brightness, se about 0.008.
  ok = abs (w.Lwrong / 0.9 - 1) < 0.1 && any (strcmp (w.warned, "ToolboxKestro:ZELM:VORAL_looks:notSpeckle")) ...
       && abs (w.L / 3 - 1) < 0.03 && abs (w.se / 0.008 - 1) < 0.2;
end

% The example block of a function's help: the lines after "Example" up to
% "See also", without their leading comment characters.
function code = help_example (name)
  text = evalc (["help " name]);
  block = regexp (text, '\n\s*Example\n(.*?)\n\s*See also', "tokens", "once");
  assert (! isempty (block), ["help " name ": no example before See also"]);
  code = block{1};
end

% The README's Octave blocks (```matlab fences) run in order, in one
% workspace, from the repository's root; the quick start's addpath must
% name a folder that the build made. Then "Your first mask" does what its
% comments say.
function check_readme (root)
  readme = fileread (fullfile (root, "README.md"));
  blocks = regexp (readme, '```matlab\n(.*?)```', "tokens");
  assert (! isempty (blocks), "README.md: no Octave code");
  here = pwd ();
  saved = path ();
  % A block that is a function file goes into a folder on the path, as a
  % user would save it; the blocks after it call it.
  functions = tempname ();
  mkdir (functions);
  scenes = struct ();
  % Octave's parallel package reads memory it has freed in its own exit
  % handler, which AddressSanitizer (preloaded in the sanitizer build)
  % reports after every parcellfun: there the many-scenes blocks are left
  % to the other builds.
  sanitized = ! isempty (strfind (getenv ("LD_PRELOAD"), "libasan"));
  unwind_protect
    cd (root);
    addpath (functions);
    for b = 1:numel (blocks)
      code = blocks{b}{1};
      check_syntax (code, "README.md");
      name = regexp (code, '^function [^=]*=\s*(\w+)\(', "tokens", "once");
      if (! isempty (name))
        fid = fopen (fullfile (functions, [name{1} ".m"]), "w");
        fputs (fid, code);
        fclose (fid);
        rehash ();
        continue;
      end
      if (! isempty (regexp (code, '^addpath', "once")))
        before = path ();
        eval (code);
        added = strsplit (strrep (path (), before, ""), pathsep ());
        added = added(! cellfun (@isempty, added));
        assert (! isempty (added) && all (cellfun (@(d) exist (d, "dir") == 7, added)),
                "README.md: the quick start's addpath names no folder that exists");
        path (before);
        continue;
      end
      rand ("seed", 1); randn ("seed", 1); randg ("seed", 1);
      if (sanitized && ! isempty (regexp (code, 'parcellfun|(^|\n)parfor ', "once")))
        continue;
      end
      if (! isempty (regexp (code, '(^|\n)parfor ', "once")))
        % MATLAB's loop over the scenes, on the variables of the block
        % before it (Octave runs parfor as an ordinary loop): the same
        % fractions as parcellfun's.
        assert (isfield (scenes, "marked"), "README.md: the parfor loop has no scenes before it");
        w = run_code (code, "README.md", rmfield (scenes, "marked"));
        assert (isequal (w.marked, scenes.marked), "README.md: parfor and parcellfun differ");
        continue;
      end
      w = run_code (code, "README.md");
      if (isfield (w, "offPatch") && isfield (w, "info"))
        % Correlated pixels: a strong neighbour correlation found, and
        % about the rate chosen (1e-2) off the patch.
        assert (w.info.neighbour > 0.4 && w.info.neighbour < 0.8,
                sprintf ("README.md: the correlated example's neighbour correlation is %g", w.info.neighbour));
        assert (mean (w.offPatch(:)) > 0.006 && mean (w.offPatch(:)) < 0.016,
                sprintf ("README.md: %.4f of the correlated example's flat area marked", mean (w.offPatch(:))));
      end
      if (isfield (w, "scenes") && isfield (w, "marked"))
        % Many scenes: every mask saved where the list says, each scene's
        % fraction of marked positions near the rate chosen.
        scenes = rmfield (w, {"printed", "warned"});
        assert (numel (w.marked) == numel (w.scenes) && numel (w.scenes) > 1,
                "README.md: parcellfun does not return one fraction a scene");
        assert (all (w.marked > 2e-4 & w.marked < 3e-3),
                sprintf ("README.md: the scenes' fractions are %s", mat2str (w.marked, 3)));
        for k = 1:numel (w.masks)
          saved_mask = load (w.masks{k});
          assert (islogical (saved_mask.mask) && isequal (size (saved_mask.mask), [512 512]),
                  sprintf ("README.md: %s does not hold the scene's mask", w.masks{k}));
        end
      end
      if (isfield (w, "mask") && isfield (w, "flat"))
        % Your first mask: 4 looks found, about 0.1 % of the patch marked,
        % the step found.
        assert (abs (w.L / 4 - 1) < 0.05, sprintf ("README.md: the example's looks are %g", w.L));
        assert (mean (w.flat(:)) < 4e-3, sprintf ("README.md: %.4f of the patch marked", mean (w.flat(:))));
        edge = w.mask(4:509, 254:259);
        assert (mean (edge(:)) > 0.75, "README.md: the example's step is not found");
        assert (! isempty (strfind (w.printed, "% of the patch marked")), "README.md: the example prints nothing");
      end
    end
  unwind_protect_cleanup
    path (saved);
    cd (here);
    confirm_recursive_rmdir (false, "local");
    rmdir (functions, "s");
    if (isfield (scenes, "folder") && exist (scenes.folder, "dir"))
      rmdir (scenes.folder, "s");
    end
  end_unwind_protect
end

% The repository's scripts and files that the README's and the docs'
% commands name (bash scripts/..., addpath('...'), build/... excepted) exist.
function check_named_paths (root)
  pages = [{fullfile(root, "README.md")}, ...
           cellfun(@(f) fullfile (root, "docs", f), {dir(fullfile (root, "docs", "*.md")).name}, ...
                   "UniformOutput", false)];
  for p = 1:numel (pages)
    text = fileread (pages{p});
    for ref = regexp (text, '(?:bash |\]\()((?:scripts|tests|bench|docs|cmake)/[\w./-]*\w|[\w-]+\.md)', "tokens")
      target = ref{1}{1};
      if (isempty (strfind (target, "/")))
        target = fullfile (fileparts (pages{p}), target);
      else
        target = fullfile (root, target);
      end
      assert (exist (target, "file") != 0, sprintf ("%s names %s, which does not exist", pages{p}, ref{1}{1}));
    end
  end
end

% Runs CODE line by line in a workspace of its own and returns that
% workspace's variables; a line whose comment shows a literal value
% ("x = f(...)  % [1 2]") must give that value. The output goes to
% w.printed, the identifiers of the warnings raised to w.warned. GIVEN's
% fields are the workspace's variables to begin with. A block with a
% parfor loop runs whole.
function w = run_code (code, source, given)
  w = struct ();
  printed = "";
  warned = {};
  if (nargin > 2)
    for name = fieldnames (given)'
      eval ([name{1} " = given.(name{1});"]);
    end
  end
  lines = strsplit (strtrim (code), "\n");
  lines = lines(! cellfun (@(l) isempty (strtrim (l)), lines));
  if (! isempty (regexp (code, '(^|\n)parfor ', "once")))
    lines = {code};
  end
  for k = 1:numel (lines)
    statement = lines{k};
    lastwarn ("", "");
    try
      printed = [printed evalc(statement)];
      [~, id] = lastwarn ();
      if (! isempty (id))
        warned{end + 1} = id;
      end
    catch err
      error ("%s: '%s' fails: %s", source, strtrim (statement), err.message);
    end
    shown = regexp (statement, '^\s*(\w+)\s*=.*%\s*(\[[^\]]*\])\s*$', "tokens", "once");
    if (! isempty (shown))
      assert (isequal (eval (shown{1}), eval (shown{2})), sprintf ("%s: '%s' gives %s", ...
              source, strtrim (statement), mat2str (eval (shown{1}))));
    end
  end
  for name = who ()'
    if (! any (strcmp (name{1}, {"w", "code", "source", "given", "lines", "k", "statement", "shown", "err", "name", "id", "printed", "warned"})))
      w.(name{1}) = eval (name{1});
    end
  end
  w.printed = printed;
  w.warned = warned;
end

% Code that only Octave reads: ! and != , += and the like, # comments,
% double-quoted strings, end keywords with a name; and indexing the result
% of a call, which MATLAB cannot.
function check_syntax (code, source)
  stripped = regexprep (code, '%[^\n]*', "");
  bad = regexp (stripped, '!|[-+*/]=|#|"|\<end(if|for|while|function)\>', "match", "once");
  assert (isempty (bad), sprintf ("%s: Octave-only syntax '%s' in an example", source, bad));
  assert (isempty (regexp (stripped, '\w\([^()\n]*\)\(', "once")), [source ": Octave-only indexing"]);
end
