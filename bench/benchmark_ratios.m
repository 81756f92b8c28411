function benchmark_ratios (json_file)
  % BENCHMARK_RATIOS  Prints every median of a Google Benchmark JSON report
  % (run with repetitions, aggregates only), then the ratios of the medians
  % measured in that one run: the fast classification against the plain path
  % and against OpenCV's box filter, liftfloor's two passes against a copy of
  % the doubles and against its image path.
  report = jsondecode (fileread (json_file));
  runs = report.benchmarks;
  if (! iscell (runs))
    runs = num2cell (runs);
  end
  median_ms = containers.Map ();
  order = {};   % names in the order of the report
  printf ("%-44s %12s\n", "benchmark (median)", "ms");
  for k = 1:numel (runs)
    r = runs{k};
    if (! isfield (r, "aggregate_name") || ! strcmp (r.aggregate_name, "median"))
      continue;
    end
    ms = r.real_time * unit_ms (r.time_unit);
    median_ms(r.run_name) = ms;
    order{end+1} = r.run_name;
    printf ("%-44s %12.4g\n", r.run_name, ms);
  end

  printf ("\n%-44s %12s %9s %7s\n", "work", "baseline ms", "ours ms", "ratio");
  for k = 1:numel (order)
    name = order{k};
    if (strncmp (name, "classify/fast/", 14))
      args = name(15:end);
      row (median_ms, ["classify " args " vs plain"], ["classify/plain/" args], name);
      row (median_ms, ["classify " args " vs OpenCV box filter"], ["classify/opencv_box_filter/" args], name);
    end
  end
  row (median_ms, "liftfloor two passes vs memcpy of the doubles", "liftfloor/memcpy_floor", ...
       "liftfloor/two_passes");
  row (median_ms, "liftfloor two passes vs image path", "liftfloor/image_path", "liftfloor/two_passes");
  printf ("(ratio = ours / baseline; below 1: ours faster. Arguments: N/side.)\n");
end

function row (median_ms, work, baseline, ours)
  if (isKey (median_ms, baseline) && isKey (median_ms, ours))
    b = median_ms(baseline);
    o = median_ms(ours);
    printf ("%-44s %12.2f %9.2f %7.2f\n", work, b, o, o / b);
  end
end

function f = unit_ms (unit)
  switch (unit)
    case "ns"
      f = 1e-6;
    case "us"
      f = 1e-3;
    case "ms"
      f = 1;
    otherwise
      f = 1e3;
  end
end
