function test_calibrate ()
  % VORAL_calibrate: argument checks, its refusals and warnings, agreement
  % with VORAL_threshold on independent speckle, and the rate it holds on
  % correlated speckle where VORAL_threshold does not.
  id = "ToolboxKestro:ZELM:VORAL_calibrate";
  root = fullfile (fileparts (mfilename ("fullpath")), "..", "..");
  addpath (fullfile (root, "scripts"));
  randn ("state", 42);
  good = correlated_speckle (96, 96, 4, 0);

  expect_error ("t = VORAL_calibrate ();", id, "Three inputs required.");
  expect_error ("t = VORAL_calibrate (good, 7);", id, "Three inputs required.");
  expect_error ("t = VORAL_calibrate (good, 7, 1e-3, 1);", id, "Three inputs required.");
  msgClass = "The patch must be a real, full, floating-point matrix";
  for v = {int32(good), uint8(good), good > 1, complex(good, 1), sparse(good), ones(40, 40, 2), {good}}
    A = v{1};
    expect_error ("t = VORAL_calibrate (A, 7, 1e-3);", id, msgClass);
  end
  msgN = "The parameter 'N' is not set correctly";
  for v = {1, 0, 65, 2.5, NaN, Inf, [], [7 7], "7", 7i}
    N = v{1};
    expect_error ("t = VORAL_calibrate (good, N, 1e-3);", id, msgN);
  end
  msgP = "The parameter 'pfa' is not set correctly";
  for v = {0, 9e-7, 0.51, NaN, [], [1e-3 0.6], "a", {1e-3}, 1e-3i}
    p = v{1};
    expect_error ("t = VORAL_calibrate (good, 7, p);", id, msgP);
  end
  msgSize = "The patch must be at least 32-by-32 and 2*N-by-2*N";
  for v = {good(1:31, :), good(:, 1:31), good(1:40, 1:40)}
    A = v{1};
    expect_error ("t = VORAL_calibrate (A, 21, 1e-2);", id, msgSize);
  end
  expect_error ("t = VORAL_calibrate (good(1:31, 1:40), 7, 1e-3);", id, msgSize);
  msgBad = "The amplitudes must be positive and finite";
  for bad = [0 -1 NaN Inf]
    A = good; A(5, 9) = bad;
    expect_error ("t = VORAL_calibrate (A, 7, 1e-3);", id, msgBad);
    expect_error ("t = VORAL_calibrate (single (A), 7, 1e-3);", id, msgBad);
  end

  % Too few positions: fewer than 100 disjoint blocks, and a patch whose
  % looks cannot pin a small rate at a large block.
  try
    VORAL_calibrate (good(1:60, 1:60), 7, 1e-2);
    error ("a 60-by-60 patch at N = 7 was accepted");
  catch err
    assert (strcmp (err.identifier, [id ":tooFewPositions"]), err.message);
  end
  try
    VORAL_calibrate (good, 9, 1e-4);
    error ("a 96-by-96 patch at N = 9, pfa 1e-4 was accepted");
  catch err
    assert (strcmp (err.identifier, [id ":tooFewPositions"]), err.message);
    assert (! isempty (regexp (err.message, "about \\d+-by-\\d+ would do", "once")), err.message);
  end

  % Independent speckle: the plain threshold, within the patch's sampling
  % error (t lies between the thresholds of the rates one standard error
  % of the looks away, widened threefold); the info's fields are sane.
  pfas = [1e-2 1e-3 1e-4];
  for L = [1 4]
    P = correlated_speckle (400, 400, L, 0);
    [t, info] = VORAL_calibrate (P, 7, pfas);
    assert (isequal (size (t), size (pfas)) && all (diff (t) > 0));
    for k = 1:numel (pfas)
      s = info.rateSpread(k) ^ 3;
      assert (t(k) < VORAL_threshold (7, L, pfas(k) / s) && t(k) > VORAL_threshold (7, L, pfas(k) * s), ...
              sprintf ("independent %d looks, pfa %g: t = %g against %g", L, pfas(k), t(k), ...
                       VORAL_threshold (7, L, pfas(k))));
    end
    assert (abs (info.looks / L - 1) < 5 * info.looksSE / L);
    assert (all (abs (info.neighbour) < 0.02), mat2str (info.neighbour));
    assert (abs (info.correlationArea - 1) < 0.1);
    assert (info.positions == 394 ^ 2 && info.blocks == 57 ^ 2);
    assert (isequal (size (info.rateCI), [3 2]) && all (info.rateCI(:, 1) < info.rateCI(:, 2)));
    assert (info.rateCI(1, 1) < 1e-2 && info.rateCI(1, 2) > 1e-2, mat2str (info.rateCI(1, :)));
    assert (all (info.rateSpread > 1 & info.rateSpread < 1.25));
    assert (isequal (info.plain, arrayfun (@(p) VORAL_threshold (7, info.looks, p), pfas)));
    assert (all (isfield (info.model, {"cumulants", "samples", "looks", "shift"})));
    assert (info.fit.ratioCI(1) < 1 && info.fit.ratioCI(2) > 1, mat2str (info.fit.ratioCI));
  end

  % Correlated speckle (the field smoothed by a Gaussian of 1 pixel): the
  % plain threshold misses 1 % at N = 5 badly, the calibrated one holds it
  % on fresh area (about 40,000 disjoint blocks: a standard error of 5 %).
  P = correlated_speckle (400, 400, 4, 1);
  [t, info] = VORAL_calibrate (P, 5, 1e-2);
  assert (info.neighbour(1) > 0.5 && info.neighbour(2) > 0.5, mat2str (info.neighbour));
  hits = 0; plainHits = 0; count = 0;
  for image = 1:4
    A = correlated_speckle (512, 512, 4, 1);
    mask = VORAL_classifier (A, 5, t);
    plain = VORAL_classifier (A, 5, info.plain);
    hits += nnz (mask(3:end-2, 3:end-2));
    plainHits += nnz (plain(3:end-2, 3:end-2));
    count += 508 ^ 2;
  end
  ratio = hits / count / 1e-2;
  assert (ratio > 0.8 && ratio < 1.25, sprintf ("calibrated: x%.3f of the rate", ratio));
  assert (plainHits / count / 1e-2 < 0.8 || plainHits / count / 1e-2 > 1.25, "the plain threshold held it too");

  % A patch with a step is not homogeneous: the warning under this
  % function's identifier (not VORAL_looks's), and a threshold still.
  P = correlated_speckle (400, 400, 4, 0);
  P(:, 201:end) = 2 * P(:, 201:end);
  state = warning ();
  warning ("error", [id ":notHomogeneous"]);
  try
    VORAL_calibrate (P, 3, 1e-2);
    error ("no warning notHomogeneous on a patch with a step");
  catch err
    assert (strcmp (err.identifier, [id ":notHomogeneous"]), ["got " err.identifier ": " err.message]);
  end
  warning ("off", [id ":notHomogeneous"]);
  warning ("off", [id ":poorFit"]);
  t = VORAL_calibrate (P, 3, 1e-2);
  warning (state);
  assert (isfinite (t));
  assert (strcmp (warning ("query", "ToolboxKestro:ZELM:VORAL_looks:notSpeckle").state, "on"), ...
          "VORAL_looks's warning left switched off");
end
