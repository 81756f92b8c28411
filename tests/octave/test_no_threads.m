function test_no_threads ()
  % Neither function starts a thread: the process has as many threads after
  % calls on large inputs (where a parallel library would split the work)
  % as before them. Linux only (/proc/self/task).
  if (! exist ("/proc/self/task", "dir"))
    disp ("no /proc/self/task: skipped");
    return;
  end
  x = sqrt (-log (rand (1200)));
  A = rand (2000) - 0.1;
  before = threads ();
  for k = 1:3
    m = VORAL_classifier (x, 7, 0.5);
    S = VORAL_statistic (x, 7);
    b = liftfloor (A);
  end
  after = threads ();
  assert (after == before, "%d threads before the calls, %d after", before, after);
end

function n = threads ()
  n = numel (dir ("/proc/self/task")) - 2;   % without . and ..
end
