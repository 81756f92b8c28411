function test_liftfloor_image_path ()
  % liftfloor against its image path (liftfloor_image_path: conversion to a
  % float image, the clamp in place, conversion back), bit for bit, over
  % special values, every length up to a few chunks, shapes and N-D arrays.
  half = 2^-150;
  edges = [NaN, -NaN, Inf, -Inf, 0, -0, 2^-1074, -2^-1074, realmin, half, half * (1 + eps), ...
           half * (1 - eps / 2), 2^-149, 1.5 * 2^-149, 2^-126, 1e-8, 1e-7, 2^-24, 0.1, 0.5, 1, ...
           1 + 2^-24, 3, -3, 1e30, double(realmax("single")), (2 - 2^-24) * 2^127 * (1 - eps), ...
           (2 - 2^-24) * 2^127, 1e39, -1e300, realmax];
  % Quiet NaNs with payloads and a signalling NaN pattern.
  edges = [edges, typecast(uint64([0x7ff8000000000123, 0x7ff0000000000001, 0xfff4000000000000]), "double")];
  rand ("seed", 5);
  randn ("seed", 5);

  compare (edges, "edge values");
  compare (edges', "edge values, column");
  for v = edges
    compare ([7 v -1 0 5], sprintf ("%g among others", v));
    compare ([v 0 -1], sprintf ("%g with zeros", v));
  end

  for len = 1:100
    x = pick (edges, [1 len]);
    compare (x, sprintf ("length %d", len));
    y = 0.5 + rand (1, len);
    y(end) = 0.01;      % the reference in the tail
    y(1) = -1;
    compare (y, sprintf ("reference last, length %d", len));
  end

  for trial = 1:300
    sz = [randi(30), randi(30)];
    compare (pick (edges, sz), sprintf ("random %s", mat2str (sz)));
  end
  compare (pick (edges, [4 3 5]), "3-D");
  compare (pick (edges, [2 1 3 2]), "4-D");
  for sz = {[0 0], [3 0], [0 5], [2 0 3]}
    compare (zeros (sz{1}), ["empty " mat2str(sz{1})]);
  end
  compare (-log (rand (257, 129)) .* (randn (257, 129) > -1), "speckle with zeros");

  % The same refusals, in the same order, for every kind of bad input.
  for bad = {single(1), int8([1 2]), true, "ab", {1}, struct(), sparse([0 1]), ...
             sparse([1i 0]), single(1i), [1 2i], @sin}
    v = bad{1};
    expected = caught (@() liftfloor_image_path (v));
    got = caught (@() liftfloor (v));
    assert (strcmp (got, expected), "%s: '%s', the image path '%s'", class (v), got, expected);
    assert (! isempty (got), "%s raised no error", class (v));
  end
end

function x = pick (edges, sz)
  % Random values of all signs and a wide range of exponents, a third of them edge values.
  x = randn (sz) .* 2 .^ randi ([-160 140], sz);
  e = rand (sz) < 1/3;
  x(e) = edges(randi (numel (edges), nnz (e), 1));
  x(rand (sz) < 0.1) = 0;
end

function compare (x, label)
  same_bits (liftfloor (x), liftfloor_image_path (x), label);
end

function message = caught (f)
  message = "";
  try
    r = f ();
  catch err
    message = regexprep (err.message, '^[A-Za-z_]+: ', '', 'once');
  end
end
