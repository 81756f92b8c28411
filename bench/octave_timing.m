function octave_timing ()
  % OCTAVE_TIMING  Times, in one run, the MEX functions against baselines on
  % the same inputs: what a user would write instead, the plain path and
  % OpenCV's box filter behind the same gateway, and the cheapest MEX
  % function that returns a new array. The calls being compared alternate
  % within each repetition; medians and ratios are printed, then a summary.
  reps = 7;
  rand ("seed", 11);
  summary = {};

  n = 2048;
  x = sqrt (-log (rand (n)));
  x(:, n/2:end) *= 3;
  t = 1.0;
  printf ("classifier on a %d x %d image (median of %d runs, ms)\n", n, n, reps);
  printf ("%-4s %10s %10s %14s %10s\n", "N", "MEX", "plain MEX", "box filter MEX", "conv2");
  for N = [3 7 11]
    tm = median_times ({@() VORAL_classifier(x, N, t), @() plain_classifier(x, N, t), ...
                        @() box_filter_classifier(x, N, t), @() conv2_classifier(x, N, t)}, reps);
    printf ("%-4d %10.1f %10.1f %14.1f %10.1f\n", N, 1000 * tm);
    summary(end+1, :) = {sprintf("classifier %d^2, N = %d, vs plain path", n, N), tm(2), tm(1)};
    summary(end+1, :) = {sprintf("classifier %d^2, N = %d, vs OpenCV box filter", n, N), tm(3), tm(1)};
    if (N == 7)
      summary(end+1, :) = {sprintf("classifier %d^2, N = %d, vs conv2 expression", n, N), tm(4), tm(1)};
    end
  end
  % The plain path is the reference: the same mask byte for byte. The box
  % filter and conv2 sum in other orders and may differ next to the threshold.
  a = VORAL_classifier (x, 7, t);
  assert (isequal (a, plain_classifier (x, 7, t)), "the plain path gives another mask");
  printf ("N = 7: box filter masks differ at %d, conv2 at %d of %d positions (other summation orders)\n", ...
          nnz (a != box_filter_classifier (x, 7, t)), nnz (a != conv2_classifier (x, 7, t)), numel (a));

  % The statistic against the classifier, from the same sums, each call
  % writing its whole result (single against logical) into the host's array.
  printf ("\nstatistic against classifier on a %d x %d image (median of %d runs, ms)\n", n, n, reps);
  printf ("%-4s %12s %12s %7s\n", "N", "classifier", "statistic", "ratio");
  for N = [3 7 11]
    tm = median_times ({@() VORAL_classifier(x, N, t), @() VORAL_statistic(x, N)}, reps);
    printf ("%-4d %12.1f %12.1f %7.2f\n", N, 1000 * tm, tm(2) / tm(1));
    summary(end+1, :) = {sprintf("statistic %d^2, N = %d, vs classifier", n, N), tm(1), tm(2)};
  end

  % Memory: the peak resident size during one call (the peak reset just
  % before it, where Linux allows), beside what the design holds.
  n = 4096;
  A = rand (n);
  reset_peak ();
  before = peak_kib ();
  m = VORAL_classifier (A, 7, 1.0);
  grown = peak_kib () - before;
  printf ("\npeak memory of a %d x %d classifier call: +%.1f MiB over what the process held (the call allocates the result, %.0f MiB, which Octave copies as the call returns, %.0f MiB, a band of 32 rows of floats, %.2f MiB, and one of 64 mask rows, %.2f MiB; no float copy of the image, no row-major copy of the mask; memory freed before is used again)\n", ...
          n, n, grown / 1024, n^2 / 2^20, n^2 / 2^20, 32 * n * 4 / 2^20, 64 * n / 2^20);
  clear m;

  A = rand (n);
  A(rand (n) < 0.05) = 0;
  A(1:7:end) = -A(1:7:end);
  printf ("\nliftfloor on a %d x %d matrix (median of %d runs)\n", n, n, reps);
  tm = median_times ({@() liftfloor(A), @() mex_copy_uninit(A), @() mex_copy(A), @() A + 0, ...
                      @() indexing_liftfloor(A)}, reps);
  [tl, tu, tc, t0, te] = num2cell (tm){:};
  printf ("%-40s %9.1f ms\n", "liftfloor", 1000 * tl);
  printf ("%-40s %9.1f ms  (liftfloor / this = %.2f)\n", "mex_copy_uninit (uninitialised + memcpy)", ...
          1000 * tu, tl / tu);
  printf ("%-40s %9.1f ms  (liftfloor / this = %.2f)\n", "mex_copy (zero-filled + memcpy)", ...
          1000 * tc, tl / tc);
  printf ("%-40s %9.1f ms  (liftfloor / this = %.2f)\n", "A + 0", 1000 * t0, tl / t0);
  printf ("%-40s %9.1f ms  (liftfloor / this = %.2f)\n", "double(single(A)) + indexing", ...
          1000 * te, tl / te);
  assert (isequal (liftfloor (A), indexing_liftfloor (A)));
  summary(end+1, :) = {sprintf("liftfloor %d^2 vs uninitialised copy MEX", n), tu, tl};
  summary(end+1, :) = {sprintf("liftfloor %d^2 vs zero-filled copy MEX", n), tc, tl};
  summary(end+1, :) = {sprintf("liftfloor %d^2 vs double(single(A)) + indexing", n), te, tl};

  printf ("\nsummary (medians of %d alternating runs; ratio = ours / baseline, below 1: ours faster)\n", reps);
  printf ("%-52s %12s %9s %7s\n", "work", "baseline ms", "ours ms", "ratio");
  for k = 1:rows (summary)
    [work, base, ours] = summary{k, :};
    printf ("%-52s %12.1f %9.1f %7.2f\n", work, 1000 * base, 1000 * ours, ours / base);
  end
end

% Sets the peak resident size to the current one (Linux 4.0 and later);
% elsewhere the peak stays that of the process so far.
function reset_peak ()
  fid = fopen ("/proc/self/clear_refs", "w");
  if (fid >= 0)
    fprintf (fid, "5");
    fclose (fid);
  end
end

function kib = peak_kib ()
  kib = str2double (regexp (fileread ("/proc/self/status"), 'VmHWM:\s*(\d+)', "tokens", "once"){1});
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
