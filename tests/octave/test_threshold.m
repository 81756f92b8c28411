function test_threshold ()
  % VORAL_threshold: argument checks, its whole range, and its false-alarm
  % rate against closed forms and against simulated speckle.
  id = "ToolboxKestro:ZELM:VORAL_threshold";

  expect_error ("t = VORAL_threshold ();", id, "Three inputs required.");
  expect_error ("t = VORAL_threshold (7, 4);", id, "Three inputs required.");
  expect_error ("t = VORAL_threshold (7, 4, 1e-3, 1);", id, "Three inputs required.");
  msgN = "The parameter 'N' is not set correctly";
  for v = {1, 0, -7, 65, 2.5, NaN, Inf, [], [7 7], "7", {7}, 7 + 1i, sparse(1, 1, 7), true}
    N = v{1};
    expect_error ("t = VORAL_threshold (N, 4, 1e-3);", id, msgN);
  end
  msgL = "The parameter 'looks' is not set correctly: a real number from 0.05 to 1e6";
  for v = {0.0499, 0, -4, 1.0001e6, NaN, Inf, [], [4 4], "4", 4i}
    L = v{1};
    expect_error ("t = VORAL_threshold (7, L, 1e-3);", id, msgL);
  end
  msgP = "The parameter 'pfa' is not set correctly";
  for v = {0, 9e-7, 0.51, 1, -1e-3, NaN, [], [1e-3 1e-2], "a", {1e-3}}
    p = v{1};
    expect_error ("t = VORAL_threshold (7, 4, p);", id, msgP);
  end
  % N is checked first.
  expect_error ("t = VORAL_threshold (1, 0, 0);", id, msgN);

  % The corners of the range give finite thresholds, falling strictly with
  % the false-alarm rate and with the looks; other numeric classes work.
  % (Where many looks meet large blocks the rounding warning fires; it is
  % checked below.)
  rounding = "ToolboxKestro:ZELM:VORAL_threshold:rounding";
  state = warning ("off", rounding);
  pfas = [1e-6 1e-5 1e-4 1e-3 1e-2 0.1 0.3 0.5];
  for N = [2 3 8 64]
    previous = Inf (size (pfas));
    for L = [0.05 0.3 0.5 0.9 1 3.7 40 1000 3000 1e5 1e6]
      t = arrayfun (@(p) VORAL_threshold (N, L, p), pfas);
      label = sprintf ("N=%d L=%g", N, L);
      assert (all (isfinite (t) & t > 0), label);
      assert (all (diff (t) < 0), [label ": not falling with pfa"]);
      assert (all (t < previous), [label ": not falling with the looks"]);
      previous = t;
    end
  end
  warning (state);
  assert (VORAL_threshold (int8 (7), single (4), 1e-3) == VORAL_threshold (7, 4, 1e-3));
  assert (isa (VORAL_threshold (int8 (7), single (4), single (1e-3)), "double"));

  % The Bartlett-corrected chi-square law, 2 n L D / C ~ chi2(n - 1) with
  % C = 1 + (n + 1) / (6 n L): close for N = 7 and 4 looks, closer still for
  % many looks, where it becomes exact; far off for 2-by-2 blocks of one look.
  for c = [7 4 1e-2 0.005; 7 4 1e-3 0.005; 5 1000 1e-3 2e-4; 21 100 1e-4 2e-4; 2 1 1e-2 -1]'
    N = c(1); L = c(2); p = c(3); n = N ^ 2;
    bartlett = (1 + (n + 1) / (6 * n * L)) * 2 * gammaincinv (p, (n - 1) / 2, "upper") / (2 * n * L);
    rel = VORAL_threshold (N, L, p) / bartlett - 1;
    if (c(4) > 0)
      assert (abs (rel) < c(4), sprintf ("N=%d L=%g pfa=%g: %g from Bartlett", N, L, p, rel));
    else
      assert (abs (rel) > 0.02, "the 2-by-2 one-look case must differ from Bartlett");
    end
  end

  % Few looks and small blocks, where approximations are weakest: the
  % statistic of independent blocks computed directly in double precision
  % (4000 expected exceedances, relative standard error 1.6 %).
  randg ("state", 4242);
  for c = [2 0.5 1e-3; 2 1 1e-2; 3 1 1e-3]'
    N = c(1); L = c(2); p = c(3); n = N ^ 2;
    t = VORAL_threshold (N, L, p);
    blocks = 4000 / p; count = 0;
    for chunk = 1:10
      I = randg (L, n, blocks / 10);
      count += nnz (log (mean (I)) - mean (log (I)) >= t);
    end
    rel = count / blocks / p - 1;
    assert (abs (rel) < 0.08, sprintf ("N=%d L=%g pfa=%g: rate off by %g", N, L, p, rel));
  end

  % The rounding warning fires exactly where the single-precision grid of
  % the limit, step h, can move the rate by more than 10 %: where
  % exp(h * lambda) > 1.1, with lambda = -d log(pfa) / dt here from central
  % differences of the thresholds themselves. Cases on both sides, none
  % within 2 % of the bound. The threshold is the same with the warning on
  % or off.
  for c = [7 4 1e-6; 21 1000 1e-2; 21 1000 1e-6; 31 1000 1e-2; 31 3000 1e-3; 45 1500 1e-3; ...
           55 300 1e-3; 55 500 1e-3; 64 100 1e-3; 64 100 1e-6; 64 1000 1e-2; 64 3000 0.5; ...
           2 1e6 1e-6; 2 1e5 1e-6; 11 1e5 1e-2]'
    N = c(1); L = c(2); p = c(3);
    label = sprintf ("N=%d L=%g pfa=%g", N, L, p);
    lastwarn ("", "");
    [out, t] = evalc ("VORAL_threshold (N, L, p)");
    [msg, got] = lastwarn ();
    state = warning ("off", rounding);
    pa = max (p / 1.001, 1e-6); pb = min (p * 1.001, 0.5);
    lambda = log (pb / pa) / (VORAL_threshold (N, L, pa) - VORAL_threshold (N, L, pb));
    assert (VORAL_threshold (N, L, p) == t, [label ": not the same threshold"]);
    warning (state);
    h = double (eps (single (t) + log (single (N ^ 2))));
    factor = exp (h * lambda);
    assert (abs (factor / 1.1 - 1) > 0.02, [label ": too near the bound for this table"]);
    if (factor > 1.1)
      assert (strcmp (got, rounding), sprintf ("%s: no warning at a factor %g", label, factor));
      assert (! isempty (strfind (out, "warning:")), [label ": the warning was not shown"]);
      shown = str2double (regexp (msg, "factor up to ([0-9.]+)", "tokens", "once"){1});
      % (The function takes lambda from the saddlepoint density, which
      % differs from the differences by up to about 2 %.)
      assert (abs (shown / factor - 1) < 0.03, ...
              sprintf ("%s: states %g, not %g", label, shown, factor));
    else
      assert (isempty (got), sprintf ("%s: warning '%s' at a factor %g", label, got, factor));
    end
  end

  % The mechanism behind the warning, through the real classifier: on
  % strips of speckle of mean intensity 1, the positions where the
  % classifier's decision differs from the exact statistic in double
  % precision lie within a few steps h of the threshold; at mean intensity
  % 1e6 the single-precision sums widen that band many times (which is why
  % the amplitudes are normalised first).
  randg ("state", 3);
  for c = [64 1000 4; 31 1000 4]'
    N = c(1); L = c(2); n = N ^ 2;
    x = single (sqrt (randg (L, N, 3000) / L));
    width = zeros (1, 2);
    for b = 1:2
      bright = 1e3 ^ (b - 1);
      xs = x * bright;
      q = double (xs) .^ 2;
      S = cumsum ([zeros(N, 1), q], 2); G = cumsum ([zeros(N, 1), log(q)], 2);
      k = 1:(columns (x) - N + 1);
      D = log (sum (S(:, k + N) - S(:, k)) / n) - sum (G(:, k + N) - G(:, k)) / n;
      t = median (D);
      mask = VORAL_classifier (double (xs), N, t);
      decided = mask(floor (N / 2) + 1, floor (N / 2) + k);
      h = double (eps (single (t) + log (single (n))));
      off = D((D >= t) != decided) - t;
      assert (! isempty (off), sprintf ("N=%d brightness %g: no decision differs", N, bright));
      width(b) = max (abs (off)) / h;
    end
    assert (width(1) <= c(3), sprintf ("N=%d: differences up to %g steps", N, width(1)));
    assert (width(2) > 4 * width(1), sprintf ("N=%d: bright band %g steps", N, width(2)));
  end

  % Through the real classifier: 4 images of 2.5-look speckle at N = 5 and
  % 1 % false alarms, and a 100 times brighter copy that must give the same
  % mask (the statistic does not depend on the brightness).
  randg ("state", 77);
  t = VORAL_threshold (5, 2.5, 1e-2);
  count = 0; positions = 0;
  for k = 1:4
    A = sqrt (randg (2.5, 1024) / 2.5);
    mask = VORAL_classifier (A, 5, t);
    inner = mask(3:end-2, 3:end-2);
    count += nnz (inner); positions += numel (inner);
  end
  rel = count / positions / 1e-2 - 1;
  assert (abs (rel) < 0.1, sprintf ("classifier rate off by %g", rel));
  assert (isequal (VORAL_classifier (A * 10, 5, t), mask));
end
