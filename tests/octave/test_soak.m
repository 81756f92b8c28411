function test_soak ()
  % 100,000 iterations with random shapes and contents, each calling every
  % MEX function: no error but the documented ones, the statistic's
  % S >= single(t) with the border set the classifier's mask, and resident
  % memory flat.
  iterations = 100000;
  rand ("seed", 99);
  allowed = {"The image is not valid", "The parameter 'N' is not set correctly"};
  errors = 0;
  before = 0;
  for k = 1:iterations
    if (k == 2000)
      before = resident_kib ();   % after the allocator has settled
    end
    rows = randi (40); cols = randi (40);
    x = rand (rows, cols) * 10 ^ randi ([-5 5]);
    switch (randi (6))
      case 1
        x(rand (rows, cols) < 0.2) = 0;
      case 2
        x(rand (rows, cols) < 0.1) = NaN;
      case 3
        neg = rand (rows, cols) < 0.1;
        x(neg) = -x(neg);
      case 4
        x(rand (rows, cols) < 0.05) = Inf;
    end
    N = randi ([0 9]) + rand ();
    t = randn () * 2;
    try
      m = VORAL_classifier (x, N, t);
      assert (islogical (m) && isequal (size (m), [rows cols]));
      S = VORAL_statistic (x, N);
      n = fix (N); h = floor (n / 2);
      mask = S >= single (t);
      mask([1:h, end-n+2+h:end], :) = true;
      mask(:, [1:h, end-n+2+h:end]) = true;
      assert (isa (S, "single") && isequal (mask, m), "iteration %d: the statistic disagrees", k);
    catch e
      msg = regexprep (e.message, '^VORAL_classifier: ', '');
      if (! any (strcmp (msg, allowed)))
        error ("soak:unexpected", "iteration %d: %s", k, e.message);
      end
      errors += 1;
    end
    b = liftfloor (x);
    assert (isa (b, "double") && isequal (size (b), [rows cols]));
  end
  after = resident_kib ();
  printf ("soak: %d iterations (%d calls), %d documented errors; resident memory %d KiB -> %d KiB (%+d KiB)\n", ...
          iterations, 3 * iterations, errors, before, after, after - before);
  assert (after - before < 8192, "resident memory grew by more than 8 MiB");
end
