function test_classifier_errors ()
  % Argument checks of VORAL_classifier, in the order they are made.
  id = "ToolboxKestro:ZELM:VORAL_classifier";
  img = rand (6, 7) + 0.5;

  % Input count before output count.
  expect_error ("m = VORAL_classifier (img, 3);", id, "Three inputs required.");
  expect_error ("m = VORAL_classifier (img, 3, 0, 1);", id, "Three inputs required.");
  expect_error ("m = VORAL_classifier ();", id, "Three inputs required.");
  expect_error ("VORAL_classifier (img, 3);", id, "Three inputs required.");
  expect_error ("[a, b] = VORAL_classifier (img, 3);", id, "Three inputs required.");
  expect_error ("VORAL_classifier (img, 3, 0);", id, "One output required.");
  expect_error ("[a, b] = VORAL_classifier (img, 3, 0);", id, "One output required.");

  % The image's class is checked first, without an identifier, even when N is 0.
  for bad = {single(img), int8(img), uint16(img), logical(img), "abcdef", {img}}
    v = bad{1};
    expect_error ("m = VORAL_classifier (v, 0, 0);", "", "The array must be double");
  end
  % Sparse, complex: refused the same way.
  sp = sparse (img);
  expect_error ("m = VORAL_classifier (sp, 3, 0);", "", "The array must be full, not sparse");
  cx = complex (img, 1);
  expect_error ("m = VORAL_classifier (cx, 3, 0);", "", "The array must be real, not complex");

  % Every refused N.
  msgN = "The parameter 'N' is not set correctly";
  for n = {1.9, 1, 0, -3, NaN, Inf, -Inf, 3e9, -3e9, 2^31, [], {}, struct(), @sin, zeros(0, 3)}
    v = n{1};
    expect_error ("m = VORAL_classifier (img, v, 0);", id, msgN);
  end
  % N is checked before the threshold, and before the image's size.
  expect_error ("m = VORAL_classifier (img, 0, []);", id, msgN);
  expect_error ("m = VORAL_classifier (zeros (0, 0), 0, 0);", id, msgN);

  msgT = "The parameter 'threshold' is not set correctly";
  for t = {[], {}, struct("a", 1), @cos, zeros(3, 0)}
    v = t{1};
    expect_error ("m = VORAL_classifier (img, 3, v);", id, msgT);
  end

  % Images too small for the block.
  msgI = "The image is not valid";
  a = rand (4, 10); b = rand (10, 4); e = zeros (0, 0); r = rand (1, 9);
  expect_error ("m = VORAL_classifier (a, 5, 0);", id, msgI);
  expect_error ("m = VORAL_classifier (b, 5, 0);", id, msgI);
  expect_error ("m = VORAL_classifier (e, 2, 0);", id, msgI);
  expect_error ("m = VORAL_classifier (r, 2, 0);", id, msgI);
  expect_error ("m = VORAL_classifier (img, 2147483647, 0);", id, msgI);

  % Numeric, logical and char scalars and arrays give their first element.
  ref = VORAL_classifier (img, 3, 0.01);
  assert (isequal (VORAL_classifier (img, int8 (3), single (0.01)), ref));
  assert (isequal (VORAL_classifier (img, [3 9 9], [0.01 5]), ref));
  assert (isequal (VORAL_classifier (img, 2.9, 0.01), VORAL_classifier (img, 2, 0.01)));
  expect_error ("m = VORAL_classifier (img, true, 0);", id, msgN);
  assert (isequal (VORAL_classifier (img, char (3), 0.01), ref));
end
