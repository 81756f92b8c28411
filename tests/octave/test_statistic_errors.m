function test_statistic_errors ()
  % Argument checks of VORAL_statistic, in the order they are made: the
  % classifier's checks and messages, under the statistic's identifier.
  id = "ToolboxKestro:ZELM:VORAL_statistic";
  img = rand (6, 7) + 0.5;
  msgN = "The parameter 'N' is not set correctly";
  msgI = "The image is not valid";
  a = rand (4, 10); b = rand (10, 4); e = zeros (0, 0); r = rand (1, 9);
  sp = sparse (img);
  cx = complex (img, 1);
  % Each call, the identifier it must raise and the message.
  cases = {
    "S = VORAL_statistic (img);",             id, "Two inputs required.";
    "S = VORAL_statistic (img, 3, 0);",       id, "Two inputs required.";
    "S = VORAL_statistic ();",                id, "Two inputs required.";
    "VORAL_statistic (img);",                 id, "Two inputs required.";
    "[p, q] = VORAL_statistic (img);",        id, "Two inputs required.";
    "VORAL_statistic (img, 3);",              id, "One output required.";
    "[p, q] = VORAL_statistic (img, 3);",     id, "One output required.";
    "S = VORAL_statistic (sp, 3);",           "", "The array must be full, not sparse";
    "S = VORAL_statistic (cx, 3);",           "", "The array must be real, not complex";
    "S = VORAL_statistic (img, 0);",          id, msgN;
    "S = VORAL_statistic (zeros (0, 0), 0);", id, msgN;  % N before the image's size
    "S = VORAL_statistic (img, true);",       id, msgN;
    "S = VORAL_statistic (a, 5);",            id, msgI;
    "S = VORAL_statistic (b, 5);",            id, msgI;
    "S = VORAL_statistic (e, 2);",            id, msgI;
    "S = VORAL_statistic (r, 2);",            id, msgI;
    "S = VORAL_statistic (img, 2147483647);", id, msgI;
  };
  for k = 1:rows (cases)
    expect_error (cases{k, :});
  end
  % The image's class is checked first, without an identifier, even when N is 0.
  for bad = {single(img), int8(img), uint16(img), logical(img), "abcdef", {img}}
    v = bad{1};
    expect_error ("S = VORAL_statistic (v, 0);", "", "The array must be double");
  end
  % Every refused N.
  for n = {1.9, 1, 0, -3, NaN, Inf, -Inf, 3e9, -3e9, 2^31, [], {}, struct(), @sin, zeros(0, 3)}
    v = n{1};
    expect_error ("S = VORAL_statistic (img, v);", id, msgN);
  end
  % Numeric and char values give their first element, truncated.
  ref = VORAL_statistic (img, 3);
  assert (isequaln (VORAL_statistic (img, int8 (3)), ref));
  assert (isequaln (VORAL_statistic (img, [3 9 9]), ref));
  assert (isequaln (VORAL_statistic (img, char (3)), ref));
  assert (isequaln (VORAL_statistic (img, 2.9), VORAL_statistic (img, 2)));
end
