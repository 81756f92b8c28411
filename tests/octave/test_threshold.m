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
  msgL = "The parameter 'looks' is not set correctly";
  for v = {0.49, 0, -4, 1000.5, NaN, Inf, [], [4 4], "4", 4i}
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
  pfas = [1e-6 1e-5 1e-4 1e-3 1e-2 0.1 0.3 0.5];
  for N = [2 3 8 64]
    previous = Inf (size (pfas));
    for L = [0.5 0.9 1 3.7 40 1000]
      t = arrayfun (@(p) VORAL_threshold (N, L, p), pfas);
      label = sprintf ("N=%d L=%g", N, L);
      assert (all (isfinite (t) & t > 0), label);
      assert (all (diff (t) < 0), [label ": not falling with pfa"]);
      assert (all (t < previous), [label ": not falling with the looks"]);
      previous = t;
    end
  end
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
