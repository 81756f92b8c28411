function test_classifier_results ()
  % Results of VORAL_classifier as a caller sees them.

  % The 2-by-2 case: one block position, decided at (2, 2).
  A = [1 1; 1 4];
  check (VORAL_classifier (A, 2, 0.8), true (2), "2x2 at 0.8");
  check (VORAL_classifier (A, 2, 0.9), logical ([1 1; 1 0]), "2x2 at 0.9");

  % Flat images: equality with the limit counts as heterogeneous.
  inner = true (5); inner(2:4, 2:4) = false;
  check (VORAL_classifier (ones (5), 3, 0), true (5), "ones at 0");
  check (VORAL_classifier (ones (5), 3, 0.001), inner, "ones at 0.001");
  for t = [-Inf -1 0 1 Inf NaN]
    check (VORAL_classifier (zeros (5), 3, t), inner, sprintf ("zeros at %g", t));
  end
  check (VORAL_classifier (ones (5), 3, NaN), inner, "NaN threshold");
  check (VORAL_classifier (rand (5) + 0.1, 3, NaN), inner, "NaN threshold, random image");
  check (VORAL_classifier (ones (5), 3, -Inf), true (5), "-Inf threshold");
  % A threshold beyond the single range becomes an infinity.
  check (VORAL_classifier (ones (5), 3, 1e39), inner, "1e39 threshold");
  check (VORAL_classifier (ones (5), 3, -1e39), true (5), "-1e39 threshold");

  % N = 2.9 runs as 2.
  img = rand (9, 11) .^ 3;
  check (VORAL_classifier (img, 2.9, 0.2), VORAL_classifier (img, 2, 0.2), "N = 2.9");

  % Layout: a single zero marks exactly the blocks that hold it, in a
  % non-square image whose rows and columns must not be swapped.
  X = ones (6, 9); X(2, 7) = 0;
  m = VORAL_classifier (X, 3, 0.5);
  expected = true (6, 9); expected(2:5, 2:8) = false;
  expected(2:3, 6:8) = true;
  check (m, expected, "a single zero");
  % Row and column vectors are too small for any block; an N-by-N image has one position.
  check (VORAL_classifier (ones (3), 3, 0.5), logical ([1 1 1; 1 0 1; 1 1 1]), "3x3");

  % Differential test against the model on random and speckle-like images.
  rand ("seed", 7); randn ("seed", 7);
  for N = 2:7
    for shape = [N N; N+1 N+4; 23 17; 64 50]'
      rows = shape(1); cols = shape(2);
      speckle = -log (rand (rows, cols)) .* (1 + 4 * (rand (rows, cols) > 0.7));
      mixed = rand (rows, cols) * 3;
      mixed(rand (rows, cols) < 0.03) = 0;
      mixed(rand (rows, cols) < 0.02) = -1;
      mixed(rand (rows, cols) < 0.01) = NaN;
      mixed(rand (rows, cols) < 0.01) = Inf;
      for im = {speckle, mixed, 1e-30 * speckle, 1e25 * speckle}
        x = im{1};
        for t = [0 0.2 0.6 1 1.5 2 3 -Inf Inf NaN]
          label = sprintf ("N=%d %dx%d t=%g", N, rows, cols, t);
          check (VORAL_classifier (x, N, t), classify_model (x, N, t), label);
        end
      end
    end
  end
  % The speckle decisions are mixed at the middle thresholds.
  m = VORAL_classifier (-log (rand (64)), 5, 2);
  assert (any (m(3:end-2, 3:end-2)(:)) && ! all (m(3:end-2, 3:end-2)(:)));
end

function check (got, expected, label)
  if (! islogical (got) || ! isequal (size (got), size (expected)) || ! isequal (got, expected))
    error ("check:mismatch", "%s: got %s %s, expected %s", label, class (got), ...
           mat2str (got), mat2str (expected));
  end
end
