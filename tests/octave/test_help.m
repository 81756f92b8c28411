function test_help ()
  % Every function's help reads usage, inputs, output, errors (and
  % warnings), example, see also, in that order, with the method only after
  % them; it names the function's identifier and messages; and the MEX files
  % still take precedence over their help files.
  cases = {
    "VORAL_classifier", {"MASK = VORAL_classifier(IMAGE, N, THRESHOLD)", "ToolboxKestro:ZELM:VORAL_classifier", ...
                         "The parameter 'N' is not set correctly", "The parameter 'threshold' is not set correctly", ...
                         "The image is not valid", "Three inputs required.", "One output required.", ...
                         "The array must be double", "sqrt(I)", "10.^(X/20)", "VORAL_calibrate"};
    "VORAL_statistic",  {"S = VORAL_statistic(IMAGE, N)", "ToolboxKestro:ZELM:VORAL_statistic", ...
                         "The parameter 'N' is not set correctly", "The image is not valid", ...
                         "Two inputs required.", "One output required.", "S >= single(T)", ...
                         "NaN", "sqrt(I)"};
    "liftfloor",        {"B = liftfloor(A)", "ToolboxKestro:ZELM:liftfloor", "One input required.", ...
                         "One output required.", "The array must be full, not sparse"};
    "VORAL_looks",      {"L = VORAL_looks(AMPLITUDE)", "ToolboxKestro:ZELM:VORAL_looks", ...
                         "The amplitudes must be positive and finite", ...
                         "The region is flat: its looks are infinite", ...
                         "ToolboxKestro:ZELM:VORAL_looks:notSpeckle"};
    "VORAL_threshold",  {"T = VORAL_threshold(N, LOOKS, PFA)", "ToolboxKestro:ZELM:VORAL_threshold", ...
                         "The parameter 'pfa' is not set correctly", ...
                         "The parameter 'looks' is not set correctly: a real number from 0.05", ...
                         "ToolboxKestro:ZELM:VORAL_threshold:rounding", "VORAL_calibrate"};
    "VORAL_calibrate",  {"T = VORAL_calibrate(PATCH, N, PFA)", "ToolboxKestro:ZELM:VORAL_calibrate", ...
                         "The parameter 'pfa' is not set correctly", ...
                         "The patch must be at least 32-by-32 and 2*N-by-2*N", ...
                         "ToolboxKestro:ZELM:VORAL_calibrate:tooFewPositions", ...
                         "ToolboxKestro:ZELM:VORAL_calibrate:notHomogeneous", ...
                         "ToolboxKestro:ZELM:VORAL_calibrate:poorFit", "VORAL_threshold(N, L, PFA)"};
  };
  for k = 1:rows (cases)
    [name, phrases] = cases{k, :};
    text = evalc (["help " name]);
    for phrase = phrases
      assert (! isempty (strfind (text, phrase{1})), sprintf ("help %s lacks: %s", name, phrase{1}));
    end
    % The headings, at the start of a line, in the order a caller reads them.
    order = {'\n\s*Inputs?\n', '\n\s*Outputs?\n', '\n\s*Errors\>', '\n\s*Example\n', '\n\s*See also\>'};
    at = cellfun (@(h) first_match (text, h), order);
    assert (all (at > 0), sprintf ("help %s: a heading is missing (%s)", name, mat2str (at)));
    assert (issorted (at), sprintf ("help %s: headings out of order (%s)", name, mat2str (at)));
    % Warnings, where there are any, belong with the errors; the method
    % and its formulas come after the part a caller needs.
    warn = first_match (text, '\n\s*Warnings?\>');
    assert (warn == 0 || (warn > at(3) && warn < at(4)), sprintf ("help %s: warnings outside the errors' part", name));
    method = first_match (text, '\n\s*Method\n');
    assert (method == 0 || method > at(5), sprintf ("help %s: the method before See also", name));
    for formula = {"Lugannani", "psi(L)", "gammaln"}
      pos = strfind (text, formula{1});
      assert (isempty (pos) || pos(1) > at(4), sprintf ("help %s: %s before the example", name, formula{1}));
    end
  end
  assert (strcmp (which ("VORAL_classifier")(end-3:end), ".mex"), "the MEX file must take precedence");
  assert (strcmp (which ("VORAL_statistic")(end-3:end), ".mex"));
  assert (strcmp (which ("liftfloor")(end-3:end), ".mex"));
  assert (isequal (liftfloor ([0 1]), [0.25 1]));
end

function at = first_match (text, pattern)
  at = regexp (text, pattern, "once");
  if (isempty (at))
    at = 0;
  end
end
