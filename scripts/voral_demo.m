function voral_demo (outdir)
  % VORAL_DEMO  Builds a radar-like scene, lifts its floor, estimates its
  % looks from a homogeneous patch and divides the amplitudes by the patch's
  % root mean square amplitude, classifies it at a few block sizes with
  % thresholds chosen for stated false-alarm rates, and writes PNG pictures
  % into OUTDIR. Beside each picture it prints the false-alarm rate measured
  % in the scene's flat areas.
  if (nargin < 1)
    outdir = fullfile (pwd (), "out", "demo");
  end
  if (! exist (outdir, "dir"))
    mkdir (outdir);
  end
  rand ("seed", 2026); randn ("seed", 2026); randg ("seed", 2026);

  % Piecewise-constant reflectivity with straight and curved edges.
  n = 512;
  [c, r] = meshgrid (1:n, 1:n);
  R = ones (n);
  R(r > 0.6 * c + 120) = 4;                                   % a straight, slanted edge
  R((r - 170) .^ 2 + (c - 360) .^ 2 < 90 ^ 2) = 12;           % a disc
  R(abs (r - 380) < 40 & abs (c - 150) < 70) = 0.25;           % a dark field
  ring = abs (hypot (r - 360, c - 380) - 70) < 10;
  R(ring) = 30;                                               % a curved bright band

  % Multiplicative speckle: gamma-distributed intensity of a few looks.
  looks = 4;
  I = R .* randg (looks, n, n) / looks;
  % A few bright point targets.
  targets = [60 60; 90 430; 300 250; 450 470; 250 60];
  label = R;                     % what each pixel is: a reflectivity, a target, no data
  for k = 1:rows (targets)
    I(targets(k, 1) + (-1:1), targets(k, 2) + (-1:1)) = 2000;
    label(targets(k, 1) + (-1:1), targets(k, 2) + (-1:1)) = -1;
  end
  % A band where no data was taken.
  I(200:215, :) = 0;
  label(200:215, :) = -2;

  % Lift the floor so that the zeros have a finite logarithm.
  t0 = tic ();
  Ilift = liftfloor (I);
  liftTime = toc (t0);
  db = 10 * log10 (Ilift);
  sceneGray = min (max ((db - (-10)) / 40, 0), 1);           % -10 dB .. 30 dB
  write_png (sceneGray, fullfile (outdir, "scene_db.png"));

  % The classifier reads amplitudes (their squares are the intensities) of
  % the lifted scene.
  A = sqrt (Ilift);
  printf ("scene: %d x %d, %d looks, %d point targets, a no-data band of %d rows\n", ...
          n, n, looks, rows (targets), 16);
  printf ("liftfloor: floor value %g, %.2f ms\n", min (Ilift(:)), 1000 * liftTime);

  % The looks, from a patch of the scene known to be homogeneous, and its
  % brightness: the amplitudes are divided by the patch's root mean square
  % amplitude, so that the classifier's single-precision sums work near a
  % mean intensity of 1 (the false-alarm rate does not depend on it).
  patchRows = 20:190; patchCols = 130:270;
  assert (all (all (label(patchRows, patchCols) == 1)));
  patch = A(patchRows, patchCols);
  [L, se] = VORAL_looks (patch);
  printf ("looks: %.3f, estimated by VORAL_looks on rows %d-%d, columns %d-%d", L, ...
          patchRows(1), patchRows(end), patchCols(1), patchCols(end));
  printf (" (standard error %.3f)\n", se);
  rms = sqrt (mean (patch(:) .^ 2));
  A = A / rms;
  printf ("brightness: amplitudes divided by the patch's root mean square amplitude %.4f\n", rms);

  % Each threshold for a stated false-alarm rate.
  settings = [5 1e-2; 7 1e-3; 11 1e-4];
  printf ("%-4s %-7s %-10s %-14s %-30s %-8s %s\n", "N", "pfa", "threshold", "heterogeneous", ...
          "false alarms in flat areas", "ms/call", "picture");
  for k = 1:rows (settings)
    N = settings(k, 1);
    pfa = settings(k, 2);
    threshold = VORAL_threshold (N, L, pfa);
    times = zeros (1, 5);
    for rep = 1:numel (times)
      t0 = tic ();
      mask = VORAL_classifier (A, N, threshold);
      times(rep) = toc (t0);
    end
    h = floor (N / 2);
    inner = mask(h+1:end-floor ((N-1)/2), h+1:end-floor ((N-1)/2));
    flat = flat_blocks (label, N);
    falseAlarms = nnz (inner(flat));
    name = sprintf ("mask_N%d_pfa%g.png", N, pfa);
    write_png (double (mask), fullfile (outdir, name));
    overlay = repmat (sceneGray, [1 1 3]);
    red = overlay(:, :, 1); green = overlay(:, :, 2); blue = overlay(:, :, 3);
    red(mask) = 0.5 + 0.5 * red(mask);
    green(mask) = 0.4 * green(mask);
    blue(mask) = 0.4 * blue(mask);
    overlay = cat (3, red, green, blue);
    overlayName = sprintf ("overlay_N%d_pfa%g.png", N, pfa);
    write_png (overlay, fullfile (outdir, overlayName));
    printf ("%-4d %-7g %-10.5f %-14s %-30s %-8.2f %s, %s\n", N, pfa, threshold, ...
            sprintf ("%.1f %%", 100 * mean (inner(:))), ...
            sprintf ("%.4f %% (%d of %d)", 100 * falseAlarms / nnz (flat), falseAlarms, nnz (flat)), ...
            1000 * median (times), name, overlayName);
  end

  correlated_scene (R, label, looks, patchRows, patchCols);
  printf ("pictures in %s\n", outdir);
end

function correlated_scene (R, label, looks, patchRows, patchCols)
  % The same reflectivity with oversampled speckle: each look's complex
  % field smoothed by a Gaussian of one pixel, so that neighbouring
  % intensities are correlated by about 0.6. VORAL_threshold assumes
  % independent pixels; VORAL_calibrate measures the correlation on the
  % patch. Each threshold's rate on the scene's flat areas.
  n = rows (R);
  g = exp (-(-4:4) .^ 2 / 2);
  g = g / norm (g);
  speckle = zeros (n);
  for look = 1:looks
    z = complex (randn (n + 8), randn (n + 8)) / sqrt (2);
    speckle += abs (conv2 (g, g, z, "valid")) .^ 2;
  end
  A = sqrt (R .* speckle / looks);
  patch = A(patchRows, patchCols);
  A = A / sqrt (mean (patch(:) .^ 2));
  patch = A(patchRows, patchCols);
  N = 5;
  pfa = 1e-2;
  L = VORAL_looks (patch);
  plain = VORAL_threshold (N, L, pfa);
  [calibrated, info] = VORAL_calibrate (patch, N, pfa);
  printf ("correlated scene: the field smoothed by a Gaussian of 1 pixel; on the same patch VORAL_looks finds %.3f looks", L);
  printf (" and VORAL_calibrate a neighbour correlation of %.2f and %.2f\n", info.neighbour);
  h = floor (N / 2);
  flat = flat_blocks (label, N);
  for k = 1:2
    if (k == 1)
      name = "VORAL_threshold"; t = plain;
    else
      name = "VORAL_calibrate"; t = calibrated;
    end
    mask = VORAL_classifier (A, N, t);
    inner = mask(h+1:end-floor ((N-1)/2), h+1:end-floor ((N-1)/2));
    marked = nnz (inner(flat));
    printf ("correlated scene, N %d, pfa %g: %s threshold %.5f marks %.2f %% of the flat positions (%d of %d)\n", ...
            N, pfa, name, t, 100 * marked / nnz (flat), marked, nnz (flat));
  end
end

function flat = flat_blocks (label, N)
  % The block positions (top-left corners) whose N-by-N block lies inside one
  % region of constant reflectivity, away from targets and the no-data band.
  flat = false (size (label) - N + 1);
  for value = unique (label(label > 0))'
    inside = conv2 (double (label == value), ones (N), "valid") == N ^ 2;
    flat = flat | inside;
  end
end

function write_png (image, file)
  imwrite (uint8 (round (255 * image)), file);
end
