function octave_timing ()
  % OCTAVE_TIMING  Times, in one run, the MEX functions against what a user
  % would write instead, on the same inputs, and prints medians and ratios.
  reps = 7;
  rand ("seed", 11);

  n = 2048;
  x = sqrt (-log (rand (n)));
  x(:, n/2:end) *= 3;
  printf ("classifier on a %d x %d image (median of %d runs)\n", n, n, reps);
  printf ("%-4s %12s %14s %8s\n", "N", "MEX ms", "conv2 ms", "ratio");
  for N = [3 7 11]
    t = 1.0;
    tm = median_time (@() VORAL_classifier (x, N, t), reps);
    tc = median_time (@() conv2_classifier (x, N, t), reps);
    printf ("%-4d %12.1f %14.1f %7.1fx\n", N, 1000 * tm, 1000 * tc, tc / tm);
  end
  % The two agree, up to the order of the additions in conv2.
  a = VORAL_classifier (x, 7, 1.0);
  b = conv2_classifier (x, 7, 1.0);
  printf ("masks differ at %d of %d positions (conv2 sums in another order)\n", ...
          nnz (a != b), numel (a));

  % Memory: the peak resident size during one call, beside what the design holds.
  n = 4096;
  A = rand (n);
  before = peak_kib ();
  m = VORAL_classifier (A, 7, 1.0);
  grown = peak_kib () - before;
  printf ("\npeak memory of a %d x %d classifier call: +%.1f MiB (float image %.0f, mask %.0f, result %.0f MiB)\n", ...
          n, n, grown / 1024, n^2 * 4 / 2^20, n^2 / 2^20, n^2 / 2^20);
  clear m;

  A = rand (n);
  A(rand (n) < 0.05) = 0;
  A(1:7:end) = -A(1:7:end);
  printf ("\nliftfloor on a %d x %d matrix (median of %d runs)\n", n, n, reps);
  tl = median_time (@() liftfloor (A), reps);
  te = median_time (@() indexing_liftfloor (A), reps);
  t0 = median_time (@() A + 0, reps);
  tc = median_time (@() mex_copy (A), reps);
  printf ("%-28s %9.1f ms\n", "liftfloor", 1000 * tl);
  printf ("%-28s %9.1f ms  (liftfloor %.2fx faster)\n", "double(single(A)) + indexing", ...
          1000 * te, te / tl);
  printf ("%-28s %9.1f ms  (liftfloor / (A + 0) = %.2f)\n", "A + 0", 1000 * t0, tl / t0);
  printf ("%-28s %9.1f ms  (liftfloor / mex_copy = %.2f)\n", "mex_copy (a MEX memcpy)", ...
          1000 * tc, tl / tc);
  assert (isequal (liftfloor (A), indexing_liftfloor (A)));
end

function kib = peak_kib ()
  kib = str2double (regexp (fileread ("/proc/self/status"), 'VmHWM:\s*(\d+)', "tokens", "once"){1});
end

function t = median_time (f, reps)
  times = zeros (1, reps);
  for k = 1:reps
    t0 = tic ();
    r = f ();
    times(k) = toc (t0);
  end
  t = median (times);
end

function mask = conv2_classifier (x, N, threshold)
  xs = single (x);
  k = ones (N, "single");
  S = conv2 (xs .^ 2, k, "valid");
  L = conv2 (log (xs), k, "valid");
  N2 = single (N * N);
  D = log (S) - (L * 2) / N2;
  h = floor (N / 2);
  mask = true (size (x));
  mask(h+1:h+rows (D), h+1:h+columns (D)) = D >= single (threshold) + log (N2);
end

function B = indexing_liftfloor (A)
  B = double (single (A));
  m = min (B(B > 0));
  e0 = floor (double (log (single (m))) / log (2));
  e = max (e0 - 2, min (e0, -24));
  f = double (single (2 ^ e));
  B(B < f) = f;
end
