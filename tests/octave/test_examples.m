function test_examples ()
  % The examples of the help files and of the README's API section run as
  % written, give the values that their comments show ("% [...]"), and use
  % no syntax that MATLAB does not read.
  root = fullfile (fileparts (mfilename ("fullpath")), "..", "..");
  blocks = {};
  for folder = {"classifier", "floorclamp"}
    files = dir (fullfile (root, folder{1}, "*.m"));
    for f = 1:numel (files)
      text = fileread (fullfile (root, folder{1}, files(f).name));
      example = regexp (text, '%   Example\n((?:%     [^\n]*\n)+)', "tokens", "once");
      assert (! isempty (example), [files(f).name ": no example"]);
      % MATLAB cannot index the result of a call: size(A)(2:end).
      assert (isempty (regexp (text, '\w\([^()\n]*\)\(', "once")), [files(f).name ": Octave-only indexing"]);
      blocks{end + 1} = {files(f).name, regexprep(example{1}, '(^|\n)%     ', '$1')};
    end
  end
  readme = fileread (fullfile (root, "README.md"));
  api = regexp (readme, '\n## API\n(.*?)\n## ', "tokens", "once"){1};
  for code = regexp (api, '(?:\n    [^\n]*)+', "match")
    blocks{end + 1} = {"README.md", regexprep(code{1}, '\n    ', "\n")};
  end
  assert (numel (blocks) >= 4);
  for b = 1:numel (blocks)
    % Code that only Octave reads: ! and != , += and the like, # comments,
    % double-quoted strings, end keywords with a name.
    code = regexprep (blocks{b}{2}, '%[^\n]*', "");
    bad = regexp (code, '!|[-+*/]=|#|"|\<end(if|for|while|function)\>', "match", "once");
    assert (isempty (bad), sprintf ("%s: Octave-only syntax '%s' in an example", blocks{b}{1}, bad));
  end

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
    for b = 1:numel (blocks)
      run_block (blocks{b}{:});
    end
    classifier = cellfun (@(b) strcmp (b{1}, "README.md") && ! isempty (strfind (b{2}, "VORAL_classifier(")), blocks);
    assert (any (classifier), "README.md: no example of VORAL_classifier");
    for b = find (classifier)
      check_classifier_example (blocks{b}{2});
    end
  unwind_protect_cleanup
    rmpath (stubs);
    warning (state);
    confirm_recursive_rmdir (false, "local");
    rmdir (stubs, "s");
  end_unwind_protect
end

% Runs one example in a workspace of its own, line by line.
function run_block (source, code)
  rand ("seed", 1);
  for line = strsplit (strtrim (code), "\n")
    statement = line{1};
    try
      evalc (statement);
    catch err
      error ("%s: '%s' fails: %s", source, statement, err.message);
    end
    shown = regexp (statement, '^\s*(\w+)\s*=.*%\s*(\[[^\]]*\])\s*$', "tokens", "once");
    if ! isempty (shown)
      assert (isequal (eval (shown{1}), eval (shown{2})), sprintf ("%s: '%s' gives %s", ...
              source, statement, mat2str (eval (shown{1}))));
    end
  end
end

% The README's example of VORAL_classifier does what its comment says: with
% N = 7 and the edge before column 257 (as the example has them), the block
% positions that straddle the edge are marked and the flat ones are not,
% but for about the false-alarm rate of its threshold (1e-3).
function check_classifier_example (code)
  assert (! isempty (strfind (code, "VORAL_classifier(sqrt(img), 7, t)"))
          && ! isempty (strfind (code, "(:, 257:end)")),
          "README.md: the classifier example no longer has N = 7 and the edge at column 257");
  rand ("seed", 1);
  eval (code);
  half = 3;
  rows = 1 + half:size (mask, 1) - half;
  straddling = mean (mask(rows, 255:258));
  flat = mask(rows, [1 + half:250, 263:size(mask, 2) - half]);
  assert (all (straddling >= 0.9), sprintf ("README.md: the edge's columns marked at %s only",
                                            mat2str (straddling, 3)));
  assert (mean (flat(:)) <= 2e-3, sprintf ("README.md: %.4f of the flat positions marked",
                                           mean (flat(:))));
end
