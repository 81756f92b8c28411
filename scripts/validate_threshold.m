function validate_threshold (part, Ns, looks)
  % VALIDATE_THRESHOLD  Checks VORAL_threshold and VORAL_looks on simulated
  % speckle, and prints one row per case (Octave).
  %
  %   validate_threshold ("pfa", N, L)   false-alarm table rows for the block
  %                                      sides N and looks L (vectors)
  %   validate_threshold ("looks", [], L)  looks table rows for the looks L
  %   validate_threshold ("header-pfa"), validate_threshold ("header-looks")
  %                                      the tables' header lines
  %   validate_threshold ("timing")      time per VORAL_threshold call over
  %                                      the corners of its range
  %
  % False alarms: for every N and L, independent 1024-by-1024 images of
  % homogeneous L-look speckle (Gamma intensities of shape L, mean 1, from
  % randg with a seed of their own for every (N, L)) are passed as
  % amplitudes sqrt(I) to the real VORAL_classifier with the thresholds
  % VORAL_threshold(N, L, pfa) for pfa = 1e-2, 1e-3 and 1e-4. The measured
  % rate is the fraction of decided block positions marked heterogeneous.
  % Overlapping positions are not independent, so the relative standard
  % error is estimated from the spread of the per-image rates (the images
  % are independent): std / (mean * sqrt(images)). Images are added until
  % that estimate is below 2.5 % for all three rates (at least 16 images,
  % at most 1024). A case passes when the measured rate is within 10 % of
  % pfa.
  %
  % Looks: VORAL_looks on one 512-by-512 region of L-look speckle; it passes
  % within 2 % of L. The column "sd" is the estimator's asymptotic relative
  % standard deviation, sqrt(1 / (m L (L psi'(L) - 1))) for m values.
  %
  % scripts/validate_threshold.sh runs the whole table, in parallel.
  switch (part)
    case "header-pfa"
      printf ("%3s %6s %7s %11s %12s %11s %9s %8s %7s %s\n", "N", "looks", "pfa", ...
              "threshold", "positions", "measured", "rel.err", "rel.se", "images", "within");
    case "header-looks"
      printf ("%6s %9s %9s %8s %8s %s\n", "looks", "estimate", "rel.err", "sd", "values", "within");
    case "pfa"
      for N = Ns
        for L = looks
          false_alarm_rows (N, L);
        end
      end
    case "looks"
      for L = looks
        looks_row (L);
      end
    case "timing"
      timing ();
    otherwise
      error ("validate_threshold: unknown part '%s'", part);
  end
end

function false_alarm_rows (N, L)
  pfas = [1e-2 1e-3 1e-4];
  side = 1024;
  target = 0.025;
  minImages = 16;
  maxImages = 1024;
  thresholds = zeros (size (pfas));
  for k = 1:numel (pfas)
    thresholds(k) = VORAL_threshold (N, L, pfas(k));
  end
  randg ("state", 7919 * N + round (100 * L) + 20261218);
  h = floor (N / 2);
  keep = h + 1 : side - floor ((N - 1) / 2);
  positions = numel (keep) ^ 2;
  rates = zeros (maxImages, numel (pfas));
  images = 0;
  while (images < maxImages)
    I = randg (L, side, side) / L;
    A = sqrt (I);
    images += 1;
    for k = 1:numel (pfas)
      mask = VORAL_classifier (A, N, thresholds(k));
      rates(images, k) = nnz (mask(keep, keep)) / positions;
    end
    if (images >= minImages)
      r = rates(1:images, :);
      se = std (r) ./ (mean (r) * sqrt (images));
      if (all (se < target))
        break;
      end
    end
  end
  r = rates(1:images, :);
  measured = mean (r);
  se = std (r) ./ (measured * sqrt (images));
  for k = 1:numel (pfas)
    err = measured(k) / pfas(k) - 1;
    printf ("%3d %6g %7.0e %11.6g %12d %11.4e %+8.2f%% %7.2f%% %7d %s\n", N, L, pfas(k), ...
            thresholds(k), positions * images, measured(k), 100 * err, 100 * se(k), images, ...
            yes_no (abs (err) <= 0.10 && se(k) < 0.03));
  end
  fflush (stdout);
end

function looks_row (L)
  side = 512;
  randg ("state", 104729 + round (100 * L));
  I = randg (L, side, side) / L;
  estimate = VORAL_looks (sqrt (I));
  m = side ^ 2;
  sd = sqrt (1 / (m * L * (L * psi (1, L) - 1)));
  err = estimate / L - 1;
  printf ("%6g %9.4f %+8.3f%% %7.3f%% %8d %s\n", L, estimate, 100 * err, 100 * sd, m, ...
          yes_no (abs (err) <= 0.02));
  fflush (stdout);
end

function timing ()
  % Every combination of N in {2, 7, 21, 64}, looks in {0.5, 1, 4, 100, 1000}
  % and pfa in {1e-6, 1e-4, 1e-2, 0.5}, each call timed 5 times (the median
  % counts); prints the median and the slowest case.
  VORAL_threshold (7, 4, 1e-3);            % loads and compiles the function
  worst = 0; all_ms = [];
  for N = [2 7 21 64]
    for L = [0.5 1 4 100 1000]
      for p = [1e-6 1e-4 1e-2 0.5]
        ms = zeros (1, 5);
        for rep = 1:5
          t0 = tic ();
          VORAL_threshold (N, L, p);
          ms(rep) = 1000 * toc (t0);
        end
        all_ms(end+1) = median (ms);
        if (all_ms(end) > worst)
          worst = all_ms(end); worstCase = [N L p];
        end
      end
    end
  end
  printf ("VORAL_threshold: %d cases, median %.2f ms per call, slowest %.2f ms (N = %d, looks = %g, pfa = %g)\n", ...
          numel (all_ms), median (all_ms), worst, worstCase);
end

function s = yes_no (ok)
  if (ok)
    s = "yes";
  else
    s = "no";
  end
end
