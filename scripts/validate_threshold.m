function validate_threshold (part, Ns, looks, scene)
  % VALIDATE_THRESHOLD  Checks VORAL_threshold and VORAL_looks on simulated
  % speckle, and prints one row per case (Octave).
  %
  %   validate_threshold ("pfa", N, L)   false-alarm table rows for the block
  %                                      sides N and looks L (vectors)
  %   validate_threshold ("pfa", N, L, SCENE)  the same for the scene SCENE:
  %                                      "unit" (mean intensity 1, the
  %                                      default), "bright" (mean intensity
  %                                      1e6, passed as it is) or
  %                                      "normalised" (mean intensity 1e6,
  %                                      the amplitudes divided by the root
  %                                      mean square amplitude of a 256-by-256
  %                                      patch of each image first)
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
  % VORAL_threshold(N, L, pfa) for pfa = 1e-2, 1e-3 and 1e-4, and 1e-5 for
  % N up to 7. The measured rate is the fraction of decided block positions
  % marked heterogeneous. Overlapping positions are not independent, so the
  % relative standard error is estimated from the spread of the per-image
  % rates (the images are independent): std / (mean * sqrt(images)).
  % Images are added until that estimate is below 2.5 % for every rate (at
  % least 16 images, at most 1024). A case passes ("yes") when the
  % measured rate is within 10 % of pfa and its relative standard error
  % below 3 %; where 1024 images do not bring it below 3 % (the largest
  % blocks at the smallest rates, whose alarms come in large clusters) the
  % row says "imprecise" and is not judged. Where VORAL_threshold warns
  % that the single-precision comparison can move the rate by a factor up
  % to F, the warning is expected instead of the bound: the row says
  % "warned:xF". A bright scene passed as it is shows what the
  % normalisation avoids and is not held to any bound ("-").
  %
  % Looks: VORAL_looks on one 512-by-512 region of L-look speckle; it passes
  % within 2 % of L, with its standard error (column "se/L", relative)
  % within 1 % of the estimator's asymptotic relative standard deviation
  % (column "sd", sqrt(1 / (m L (L psi'(L) - 1))) for m values), and with
  % VORAL_threshold accepting the estimate.
  %
  % scripts/validate_threshold.sh runs the whole table, in parallel.
  switch (part)
    case "header-pfa"
      printf ("%3s %6s %-10s %7s %11s %12s %11s %9s %8s %7s %s\n", "N", "looks", "scene", ...
              "pfa", "threshold", "positions", "measured", "rel.err", "rel.se", "images", "within");
    case "header-looks"
      printf ("%6s %9s %9s %8s %8s %8s %s\n", "looks", "estimate", "rel.err", "sd", "se/L", ...
              "values", "within");
    case "pfa"
      if (nargin < 4)
        scene = "unit";
      end
      for N = Ns
        for L = looks
          false_alarm_rows (N, L, scene);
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

function false_alarm_rows (N, L, scene)
  pfas = [1e-2 1e-3 1e-4];
  if (N <= 7)
    pfas(end + 1) = 1e-5;
  end
  side = 1024;
  target = 0.025;
  minImages = 16;
  maxImages = 1024;
  brightness = 1;
  if (! strcmp (scene, "unit"))
    brightness = 1e6;
  end
  thresholds = zeros (size (pfas));
  factors = ones (size (pfas));              % the warning's bound, 1 where none
  rounding = "ToolboxKestro:ZELM:VORAL_threshold:rounding";
  for k = 1:numel (pfas)
    lastwarn ("", "");
    p = pfas(k);
    [shown, t] = evalc ("VORAL_threshold (N, L, p)");   % the warning kept off the table
    thresholds(k) = t;
    [msg, id] = lastwarn ();
    if (strcmp (id, rounding))
      factors(k) = str2double (regexp (msg, "factor up to ([0-9.]+)", "tokens", "once"){1});
    end
  end
  randg ("state", 7919 * N + round (100 * L) + 20261218 + 17 * (brightness > 1) ...
         + 31 * strcmp (scene, "normalised"));
  h = floor (N / 2);
  keep = h + 1 : side - floor ((N - 1) / 2);
  positions = numel (keep) ^ 2;
  rates = zeros (maxImages, numel (pfas));
  images = 0;
  while (images < maxImages)
    I = brightness * randg (L, side, side) / L;
    A = sqrt (I);
    if (strcmp (scene, "normalised"))
      patch = A(1:256, 1:256);
      A = A / sqrt (mean (patch(:) .^ 2));
    end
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
    if (strcmp (scene, "bright"))
      verdict = "-";
    elseif (factors(k) > 1)
      verdict = sprintf ("warned:x%.3g", factors(k));
    elseif (se(k) >= 0.03)
      verdict = "imprecise";
    else
      verdict = yes_no (abs (err) <= 0.10);
    end
    printf ("%3d %6g %-10s %7.0e %11.6g %12d %11.4e %+8.2f%% %7.2f%% %7d %s\n", N, L, scene, ...
            pfas(k), thresholds(k), positions * images, measured(k), 100 * err, 100 * se(k), ...
            images, verdict);
  end
  fflush (stdout);
end

function looks_row (L)
  side = 512;
  randg ("state", 104729 + round (100 * L));
  I = randg (L, side, side) / L;
  [estimate, se] = VORAL_looks (sqrt (I));
  m = side ^ 2;
  sd = sqrt (1 / (m * L * (L * psi (1, L) - 1)));
  err = estimate / L - 1;
  try
    VORAL_threshold (7, estimate, 1e-3);
    accepted = true;
  catch
    accepted = false;
  end
  printf ("%6g %9.4f %+8.3f%% %7.3f%% %7.3f%% %8d %s\n", L, estimate, 100 * err, 100 * sd, ...
          100 * se / estimate, m, yes_no (abs (err) <= 0.02 && abs (se / estimate / sd - 1) < 0.01 ...
                                          && accepted));
  fflush (stdout);
end

function timing ()
  % Every combination of N in {2, 7, 21, 64}, looks in {0.5, 1, 4, 100, 1000}
  % and pfa in {1e-6, 1e-4, 1e-2, 0.5}, each call timed 5 times (the median
  % counts); prints the median and the slowest case.
  VORAL_threshold (7, 4, 1e-3);            % loads and compiles the function
  state = warning ("off", "ToolboxKestro:ZELM:VORAL_threshold:rounding");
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
  warning (state);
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
