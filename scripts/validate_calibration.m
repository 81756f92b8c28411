function validate_calibration (part, kernel, L, side, Ns, scenes, images)
  % VALIDATE_CALIBRATION  Checks VORAL_calibrate on simulated correlated
  % speckle and prints one row per (N, pfa) (Octave).
  %
  %   validate_calibration ("rates", KERNEL, L, SIDE, NS, SCENES, IMAGES)
  %   validate_calibration ("header")
  %
  % KERNEL is the field's smoothing (correlated_speckle: a Gaussian's sigma
  % in pixels, 0 for independent pixels, or "box3"), L the looks, SIDE the
  % side of the square calibration patch, NS the block sides. For each of
  % SCENES scenes a patch of SIDE-by-SIDE amplitudes of that speckle is
  % simulated and calibrated, VORAL_calibrate (patch, N, [1e-2 1e-3 1e-4]),
  % where it accepts the patch (it may refuse some rates or all); the plain
  % threshold VORAL_threshold (N, VORAL_looks (patch), pfa) is kept
  % beside it. Then IMAGES fresh 1024-by-1024 images of the same speckle,
  % independent of every patch, go through the real VORAL_classifier with
  % each scene's thresholds: a scene's rate is the fraction of decided
  % block positions marked on that area, and the cell's rate the mean over
  % its accepted scenes. Its relative standard error combines the spread
  % between scenes (each patch's own sampling) and the spread between the
  % test images (the fresh area's own noise). A row passes ("yes") when the
  % rate is within x0.8 to x1.25 of pfa with a relative standard error
  % below 10 %; with more it says "imprecise" (the area was too small to
  % judge), and "refused" where no scene's patch was accepted. Every group
  % (KERNEL, L, SIDE) has its own seed, so the rows do not depend on how
  % many run at once. scripts/validate_calibration.sh runs the grid.
  if (strcmp (part, "header"))
    printf ("%-6s %5s %5s %3s %7s %9s %11s %8s %8s %8s %11s %s\n", "kernel", "looks", "patch", "N", ...
            "pfa", "accepted", "rate", "x pfa", "rel.se", "plain", "positions", "within");
    return;
  end
  pfas = [1e-2 1e-3 1e-4];
  id = "ToolboxKestro:ZELM:VORAL_calibrate";
  if (ischar (kernel) && ! strcmp (kernel, "box3"))
    kernel = str2double (kernel);               % as the shell passes it
  end
  if (ischar (kernel))
    name = kernel;
    code = 999;
  else
    name = sprintf ("%g", kernel);
    code = round (100 * kernel);
  end
  randn ("state", 20270101 + 1000 * code + 37 * L + side);
  warning ("off", [id ":notHomogeneous"]);
  warning ("off", [id ":poorFit"]);
  warning ("off", "ToolboxKestro:ZELM:VORAL_threshold:rounding");
  t = NaN (scenes, numel (Ns), numel (pfas));
  plain = t;
  for s = 1:scenes
    P = correlated_speckle (side, side, L, kernel);
    Lp = VORAL_looks (P);
    for i = 1:numel (Ns)
      plain(s, i, :) = arrayfun (@(p) VORAL_threshold (Ns(i), Lp, p), pfas);
      try
        t(s, i, :) = VORAL_calibrate (P, Ns(i), pfas);
      catch err
        if (! strcmp (err.identifier, [id ":tooFewPositions"]))
          rethrow (err);
        end
        % Some rate refused: each on its own.
        for k = 1:numel (pfas)
          try
            t(s, i, k) = VORAL_calibrate (P, Ns(i), pfas(k));
          catch err
            if (! strcmp (err.identifier, [id ":tooFewPositions"]))
              rethrow (err);
            end
          end
        end
      end
    end
  end
  side2 = 1024;
  counts = zeros (images, scenes, numel (Ns), numel (pfas));
  plainCounts = counts;
  positions = zeros (1, numel (Ns));
  for m = 1:images
    A = correlated_speckle (side2, side2, L, kernel);
    for i = 1:numel (Ns)
      N = Ns(i);
      keep = floor (N / 2) + 1:side2 - floor ((N - 1) / 2);
      positions(i) = numel (keep) ^ 2;
      for s = 1:scenes
        for k = 1:numel (pfas)
          if (isfinite (t(s, i, k)))
            mask = VORAL_classifier (A, N, t(s, i, k));
            counts(m, s, i, k) = nnz (mask(keep, keep));
          end
          mask = VORAL_classifier (A, N, plain(s, i, k));
          plainCounts(m, s, i, k) = nnz (mask(keep, keep));
        end
      end
    end
  end
  for i = 1:numel (Ns)
    for k = 1:numel (pfas)
      p = pfas(k);
      accepted = isfinite (t(:, i, k));
      plainRate = mean (mean (plainCounts(:, :, i, k))) / positions(i);
      if (! any (accepted))
        printf ("%-6s %5d %5d %3d %7.0e %4d of %2d %11s %8s %8s %7.3g %11d %s\n", name, L, side, Ns(i), p, ...
                0, scenes, "-", "-", "-", plainRate / p, 0, "refused");
        continue;
      end
      c = counts(:, accepted, i, k) / positions(i);      % images x accepted scenes
      rate = mean (c(:));
      a = nnz (accepted);
      seScene = std (mean (c, 1)) / sqrt (a);
      seImage = std (mean (c, 2)) / sqrt (images);
      if (a < 2)
        seScene = Inf;
      end
      se = sqrt (seScene ^ 2 + seImage ^ 2) / rate;
      if (se >= 0.1)
        verdict = "imprecise";
      elseif (rate / p >= 0.8 && rate / p <= 1.25)
        verdict = "yes";
      else
        verdict = "no";
      end
      printf ("%-6s %5d %5d %3d %7.0e %4d of %2d %11.4e %8.3f %7.1f%% %7.3g %11d %s\n", name, L, side, ...
              Ns(i), p, a, scenes, rate, rate / p, 100 * se, plainRate / p, positions(i) * images, verdict);
    end
  end
  fflush (stdout);
end
