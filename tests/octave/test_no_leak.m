function test_no_leak ()
  % 10,000 calls of each function, errors among them, leave resident memory flat.
  calls = 10000;
  img = rand (64, 48) + 0.01;
  img(5, 5) = 0;
  for k = 1:200   % let the allocator settle
    m = VORAL_classifier (img, 5, 0.5);
    S = VORAL_statistic (img, 5);
    b = liftfloor (img);
  end
  before = resident_kib ();
  for k = 1:calls
    m = VORAL_classifier (img, 3 + mod (k, 5), 0.5);
    S = VORAL_statistic (img, 3 + mod (k, 5));
    b = liftfloor (img);
    try
      m = VORAL_classifier (img, 100, 0.5);   % refused after the image was converted
    catch
    end
    try
      S = VORAL_statistic (img, 100);
    catch
    end
  end
  after = resident_kib ();
  grown = after - before;
  printf ("resident memory: %d KiB before, %d KiB after %d calls of each (%+d KiB)\n", ...
          before, after, calls, grown);
  % A leak of the 12 KiB image or the 3 KiB mask per call would show as ~100 MiB.
  assert (grown < 4096, sprintf ("resident memory grew by %d KiB", grown));
end
