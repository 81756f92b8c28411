function test_help ()
  % `help` on both functions shows their help text, and the MEX file still runs.
  text = evalc ("help VORAL_classifier");
  for phrase = {"MASK = VORAL_classifier(IMAGE, N, THRESHOLD)", "ToolboxKestro:ZELM:VORAL_classifier", ...
                "The parameter 'N' is not set correctly", "Example"}
    assert (! isempty (strfind (text, phrase{1})), ["help VORAL_classifier lacks: " phrase{1}]);
  end
  text = evalc ("help liftfloor");
  for phrase = {"B = liftfloor(A)", "ToolboxKestro:ZELM:liftfloor", "One input required.", "Example"}
    assert (! isempty (strfind (text, phrase{1})), ["help liftfloor lacks: " phrase{1}]);
  end
  text = evalc ("help VORAL_looks");
  for phrase = {"L = VORAL_looks(AMPLITUDE)", "ToolboxKestro:ZELM:VORAL_looks", ...
                "The region is flat: its looks are infinite", "Example"}
    assert (! isempty (strfind (text, phrase{1})), ["help VORAL_looks lacks: " phrase{1}]);
  end
  text = evalc ("help VORAL_threshold");
  for phrase = {"T = VORAL_threshold(N, LOOKS, PFA)", "ToolboxKestro:ZELM:VORAL_threshold", ...
                "The parameter 'pfa' is not set correctly", "Example"}
    assert (! isempty (strfind (text, phrase{1})), ["help VORAL_threshold lacks: " phrase{1}]);
  end
  % The examples in the help texts run as written.
  rand ("state", 1);
  for name = {"VORAL_looks", "VORAL_threshold"}
    text = evalc (["help " name{1}]);
    example = regexp (text, 'Example\n(.*?)\n\s*See also', 'tokens', 'once'){1};
    evalc (example);
  end
  assert (abs (L / 3 - 1) < 0.05 || abs (L / 4 - 1) < 0.05, "the examples' looks");
  assert (mean (mask(:, 256)) > 0.5, "the edge is found");
  flat = mask(4:end-3, 4:250);
  assert (mean (flat(:)) < 3e-3, "few false alarms in the flat left half");
  assert (strcmp (which ("VORAL_classifier")(end-3:end), ".mex"), "the MEX file must take precedence");
  assert (strcmp (which ("liftfloor")(end-3:end), ".mex"));
  assert (isequal (liftfloor ([0 1]), [0.25 1]));
end
