function test_liftfloor ()
  % liftfloor as a caller sees it: values compared bit for bit.
  id = "ToolboxKestro:ZELM:liftfloor";
  s = @(x) double (single (x));

  same_bits (liftfloor ([0 0.5; -3 2]), [0.0625 0.5; 0.0625 2], "[0 0.5; -3 2]");
  same_bits (liftfloor ([4 0; Inf -Inf]), [4 1; Inf 1], "[4 0; Inf -Inf]");

  % Worked values: the smallest positive element m, and the floor it gives.
  worked = {
    2^-149,                2^-149, 0
    2^-51 * (1 - 2^-24),   2^-51,  2^-51
    1e-8,                  s(1e-8), 2^-27
    2^-24,                 2^-24,  2^-25
    1e-7,                  s(1e-7), 2^-24
    1e-6,                  s(1e-6), 2^-22
    0.25,                  0.25,   2^-5
    0.5,                   0.5,    0.0625
    1,                     1,      0.25
    2,                     2,      0.5
    3,                     3,      0.5
    100,                   100,    16
  };
  for k = 1:rows (worked)
    [m, mback, fl] = worked{k, :};
    A = [2*m m; 0 -2; -Inf 4*m];
    expectedM = max (mback, fl);   % m itself is raised when the floor lies above it
    expected = [s(2*m) expectedM; fl fl; fl s(4*m)];
    same_bits (liftfloor (A), expected, sprintf ("m = %g", m));
  end

  % Negative zero is raised; zeros stay when the floor is +0.
  same_bits (liftfloor ([-0 1]), [0.25 1], "-0 below the floor");
  same_bits (liftfloor ([2^-149 0 -0 -1 -Inf]), [2^-149 0 -0 0 0], "floor +0");

  % Values that are not raised come back through single precision.
  A = [0.1 1+2^-24; 1+3*2^-24 1e39; NaN 5; Inf 7];
  same_bits (liftfloor (A), [s(0.1) 1; 1+2^-22 Inf; NaN 5; Inf 7], "single precision");

  % NaN is never the reference, wherever it stands.
  same_bits (liftfloor ([NaN 0; 2 -1]), [NaN 0.5; 2 0.5], "NaN at (1,1)");
  same_bits (liftfloor ([1 NaN 0]), [1 NaN 0.25], "NaN inside");

  % No finite positive element: the array comes back unchanged (in single precision).
  for A = {[0 -1 -Inf], [NaN NaN], [Inf 0 -3], [-0 -0.1], [Inf NaN -Inf]}
    x = A{1};
    same_bits (liftfloor (x), s(x), ["no reference: " mat2str(x)]);
  end

  % Empty arrays keep their own size.
  for sz = {[0 0], [3 0], [0 5]}
    z = zeros (sz{1});
    same_bits (liftfloor (z), z, ["empty " mat2str(sz{1})]);
  end

  % Layout of a 3-by-2 matrix, row and column vectors.
  same_bits (liftfloor ([1 2; 3 4; 5 6]), [1 2; 3 4; 5 6], "3x2");
  same_bits (liftfloor (1:5), 1:5, "row");
  same_bits (liftfloor ((1:5)'), (1:5)', "column");
  same_bits (liftfloor (0.75), 0.75, "scalar");

  % A is left unchanged.
  A = [0 -1 2];
  B = liftfloor (A);
  same_bits (A, [0 -1 2], "input untouched");

  % Errors, in order.
  expect_error ("b = liftfloor ();", id, "One input required.");
  expect_error ("b = liftfloor (1, 2);", id, "One input required.");
  expect_error ("liftfloor (1, 2);", id, "One input required.");
  expect_error ("liftfloor (1);", id, "One output required.");
  expect_error ("[a, b] = liftfloor (1);", id, "One output required.");
  for bad = {single(1), int32(1), true, "a", {1}, struct()}
    v = bad{1};
    expect_error ("b = liftfloor (v);", "", "The array must be double");
  end
  sp = sparse ([0 1]);
  expect_error ("b = liftfloor (sp);", "", "The array must be full, not sparse");
  cx = [1 2i];
  expect_error ("b = liftfloor (cx);", "", "The array must be real, not complex");
end
