function test_statistic_results ()
  % Results of VORAL_statistic as a caller sees them: single, of the
  % image's size, NaN on the border; S >= single(t) is VORAL_classifier's
  % mask bit for bit at every block position; and the statistic of a
  % normal image as a double-precision computation gives it.

  % The 2-by-2 case: one position, at (2, 2); the statistic of [1 1; 1 4]
  % is log(19/4) - log(16)/4.
  S = VORAL_statistic ([1 1; 1 4], 2);
  assert (isa (S, "single") && isequal (size (S), [2 2]));
  assert (all (isnan (S([1 2 3]))));
  assert (abs (double (S(2, 2)) - (log (19 / 4) - log (16) / 4)) < 1e-6);

  rand ("seed", 11); randg ("seed", 11);
  for N = [2:7 11 16]
    h = floor (N / 2);
    for shape = [N N; N+1 N+4; 23 17; 40 53]'
      rows = shape(1); cols = shape(2);
      speckle = sqrt (randg (2, rows, cols)) .* (1 + 2 * (rand (rows, cols) > 0.7));
      mixed = rand (rows, cols) * 3;
      mixed(rand (rows, cols) < 0.04) = 0;
      mixed(rand (rows, cols) < 0.02) = -1;
      mixed(rand (rows, cols) < 0.02) = NaN;
      mixed(rand (rows, cols) < 0.02) = Inf;
      for im = {speckle, mixed, 1e-30 * speckle, 1e25 * speckle, ones(rows, cols), zeros(rows, cols)}
        x = im{1};
        S = VORAL_statistic (x, N);
        label = sprintf ("N=%d %dx%d", N, rows, cols);
        assert (isa (S, "single") && isequal (size (S), [rows cols]), label);
        % The border no block position reaches.
        frame = true (rows, cols);
        frame(h+1:rows-(N-1-h), h+1:cols-(N-1-h)) = false;
        assert (all (isnan (S(frame))), [label ": the border is not NaN"]);
        % Thresholds: round ones, the extremes, S's own values and the
        % single-precision values either side of them.
        inner = S(! frame);
        own = inner(isfinite (inner));
        own = own(unique (ceil (linspace (1, numel (own), min (numel (own), 5)))));
        t = [0 0.2 0.6 1 1.5 3 -Inf Inf NaN 1e39 -1e39, ...
             double(own(:))', double(neighbours (own))'];
        for k = 1:numel (t)
          mask = S >= single (t(k));
          mask(frame) = true;
          m = VORAL_classifier (x, N, t(k));
          assert (isequal (mask, m), sprintf ("%s t=%.9g: S >= t is not the classifier's mask", label, t(k)));
        end
      end
    end
  end

  % A normal image (4-look speckle amplitudes, mean intensity 1) against
  % log(mean(A.^2)) - mean(log(A.^2)) in double precision, by conv2: within
  % 1e-5 (the single-precision sums of up to 441 values; 1.6e-6 at most
  % was seen).
  for N = [2 3 5 7 11 21]
    A = sqrt (randg (4, 300, 280) / 4);
    S = VORAL_statistic (A, N);
    h = floor (N / 2);
    k = ones (N) / N^2;
    want = log (conv2 (A.^2, k, "valid")) - conv2 (log (A.^2), k, "valid");
    got = double (S(h+1:end-(N-1-h), h+1:end-(N-1-h)));
    assert (isequal (size (got), size (want)));
    err = max (abs (got(:) - want(:)));
    assert (err < 1e-5, sprintf ("N=%d: %g from the double-precision statistic", N, err));
  end
end

% The single-precision values next to each of v (v nonzero and finite),
% both ways.
function n = neighbours (v)
  v = single (v(v != 0));
  bits = typecast (v(:), "uint32");
  n = [typecast(bits + 1, "single"); typecast(bits - 1, "single")];
end
