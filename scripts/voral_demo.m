function voral_demo (outdir)
  % VORAL_DEMO  Builds a radar-like scene, lifts its floor, classifies it at a
  % few block sizes and thresholds, and writes PNG pictures into OUTDIR.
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
  for k = 1:rows (targets)
    I(targets(k, 1) + (-1:1), targets(k, 2) + (-1:1)) = 2000;
  end
  % A band where no data was taken.
  I(200:215, :) = 0;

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
  settings = [5 0.35; 7 0.25; 11 0.2];
  printf ("scene: %d x %d, %d looks, %d point targets, a no-data band of %d rows\n", ...
          n, n, looks, rows (targets), 16);
  printf ("liftfloor: floor value %g, %.2f ms\n", min (Ilift(:)), 1000 * liftTime);
  printf ("%-4s %-10s %-14s %-10s %s\n", "N", "threshold", "heterogeneous", "ms/call", "picture");
  for k = 1:rows (settings)
    N = settings(k, 1);
    threshold = settings(k, 2);
    times = zeros (1, 5);
    for rep = 1:numel (times)
      t0 = tic ();
      mask = VORAL_classifier (A, N, threshold);
      times(rep) = toc (t0);
    end
    h = floor (N / 2);
    inner = mask(h+1:end-floor ((N-1)/2), h+1:end-floor ((N-1)/2));
    name = sprintf ("mask_N%d_t%g.png", N, threshold);
    write_png (double (mask), fullfile (outdir, name));
    overlay = repmat (sceneGray, [1 1 3]);
    red = overlay(:, :, 1); green = overlay(:, :, 2); blue = overlay(:, :, 3);
    red(mask) = 0.5 + 0.5 * red(mask);
    green(mask) = 0.4 * green(mask);
    blue(mask) = 0.4 * blue(mask);
    overlay = cat (3, red, green, blue);
    overlayName = sprintf ("overlay_N%d_t%g.png", N, threshold);
    write_png (overlay, fullfile (outdir, overlayName));
    printf ("%-4d %-10g %-14s %-10.2f %s, %s\n", N, threshold, ...
            sprintf ("%.1f %%", 100 * mean (inner(:))), 1000 * median (times), name, overlayName);
  end
  printf ("pictures in %s\n", outdir);
end

function write_png (image, file)
  imwrite (uint8 (round (255 * image)), file);
end
