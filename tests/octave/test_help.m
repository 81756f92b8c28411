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
  assert (strcmp (which ("VORAL_classifier")(end-3:end), ".mex"), "the MEX file must take precedence");
  assert (strcmp (which ("liftfloor")(end-3:end), ".mex"));
  assert (isequal (liftfloor ([0 1]), [0.25 1]));
end
