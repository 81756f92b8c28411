function result = hostile_case (k)
  % HOSTILE_CASE  The table of hostile inputs for the MEX functions. With no
  % argument, returns the number of cases; hostile_case(K) runs case K and
  % raises an error unless it gives its documented result or error. The sweep
  % runs every case in its own Octave, so that a crash fails only that case.
  C = "ToolboxKestro:ZELM:VORAL_classifier";
  L = "ToolboxKestro:ZELM:liftfloor";
  S = "ToolboxKestro:ZELM:VORAL_statistic";
  notDouble = {"error", "", "The array must be double"};
  img = rand (6, 7) + 0.5;
  ref3 = @(r) isequal (r, VORAL_classifier (img, 3, 0.1));
  sref3 = @(r) isa (r, "single") && isequaln (r, VORAL_statistic (img, 3));
  % A statistic of single precision whose block positions hold v, NaN elsewhere.
  sinner = @(r, v) isa (r, "single") && isequaln (r(2:end-1, 2:end-1), v * ones (size (r) - 2, "single")) ...
                   && all (isnan (r([1 end], :)(:))) && all (isnan (r(:, [1 end])(:)));
  inner = @(r, v) islogical (r) && all (all (r(2:end-1, 2:end-1) == v)) ...
                  && all (r([1 end], :)(:)) && all (r(:, [1 end])(:));
  single_of = @(x) @(r) isa (r, "double") && isequal (size (r), size (x)) ...
                        && isequal (typecast (r(:), "uint64"), typecast (double (single (x(:))), "uint64"));

  cases = {};
  add = @(label, fn, args, nout, expect) {label, fn, args, nout, expect};

  % Every class of image that is not double.
  for cls = {"int8", "uint8", "int16", "uint16", "int32", "uint32", "int64", "uint64", "single"}
    x = cast (img, cls{1});
    cases(end+1, :) = add (["classifier image " cls{1}], @VORAL_classifier, {x, 3, 0}, 1, notDouble);
    cases(end+1, :) = add (["liftfloor " cls{1}], @liftfloor, {x}, 1, notDouble);
    cases(end+1, :) = add (["statistic image " cls{1}], @VORAL_statistic, {x, 3}, 1, notDouble);
  end
  for other = {{"logical", img > 1}, {"char", "abcdefgh"}, {"cell", {img}}, ...
               {"struct", struct("a", img)}, {"function handle", @sin}}
    cases(end+1, :) = add (["classifier image " other{1}{1}], @VORAL_classifier, {other{1}{2}, 3, 0}, 1, notDouble);
    cases(end+1, :) = add (["liftfloor " other{1}{1}], @liftfloor, {other{1}{2}}, 1, notDouble);
    cases(end+1, :) = add (["statistic image " other{1}{1}], @VORAL_statistic, {other{1}{2}, 3}, 1, notDouble);
  end
  cases(end+1, :) = add ("statistic sparse", @VORAL_statistic, {sparse(img), 3}, 1, ...
                         {"error", "", "The array must be full, not sparse"});
  cases(end+1, :) = add ("statistic complex", @VORAL_statistic, {img + 1i, 3}, 1, ...
                         {"error", "", "The array must be real, not complex"});
  cases(end+1, :) = add ("classifier sparse", @VORAL_classifier, {sparse(img), 3, 0}, 1, ...
                         {"error", "", "The array must be full, not sparse"});
  cases(end+1, :) = add ("liftfloor sparse", @liftfloor, {sparse([0 1; 2 0])}, 1, ...
                         {"error", "", "The array must be full, not sparse"});
  cases(end+1, :) = add ("classifier complex", @VORAL_classifier, {img + 1i, 3, 0}, 1, ...
                         {"error", "", "The array must be real, not complex"});
  cases(end+1, :) = add ("liftfloor complex", @liftfloor, {[1 2i]}, 1, ...
                         {"error", "", "The array must be real, not complex"});

  % N-D arrays are read as rows by (all other dimensions).
  nd = rand (4, 5, 3) + 0.5;
  cases(end+1, :) = add ("classifier N-D", @VORAL_classifier, {nd, 3, 0.1}, 1, ...
                         @(r) islogical (r) && isequal (size (r), [4 15]) ...
                              && isequal (r, VORAL_classifier (reshape (nd, 4, 15), 3, 0.1)));
  cases(end+1, :) = add ("statistic N-D", @VORAL_statistic, {nd, 3}, 1, ...
                         @(r) isa (r, "single") && isequal (size (r), [4 15]) ...
                              && isequaln (r, VORAL_statistic (reshape (nd, 4, 15), 3)));
  cases(end+1, :) = add ("liftfloor N-D", @liftfloor, {cat(3, [0 1], [2 -1])}, 1, ...
                         @(r) isequal (r, [0.25 1 2 0.25]));

  % Empty arrays of every shape, scalars, vectors.
  for sz = {[0 0], [0 5], [5 0], [0 0 3], [1 0], [0 1]}
    z = zeros (sz{1});
    cases(end+1, :) = add (["classifier empty " mat2str(sz{1})], @VORAL_classifier, {z, 2, 0}, 1, ...
                           {"error", C, "The image is not valid"});
    cases(end+1, :) = add (["statistic empty " mat2str(sz{1})], @VORAL_statistic, {z, 2}, 1, ...
                           {"error", S, "The image is not valid"});
    want = [size(z, 1), prod(size(z)(2:end))];
    cases(end+1, :) = add (["liftfloor empty " mat2str(sz{1})], @liftfloor, {z}, 1, ...
                           @(r) isa (r, "double") && isempty (r) && isequal (size (r), want));
  end
  for v = {1, 1:9, (1:9)'}
    cases(end+1, :) = add (["classifier small " mat2str(size(v{1}))], @VORAL_classifier, {v{1}, 2, 0}, 1, ...
                           {"error", C, "The image is not valid"});
    cases(end+1, :) = add (["liftfloor small " mat2str(size(v{1}))], @liftfloor, {[0 v{1}(:)']}, 1, ...
                           @(r) r(1) == 0.25 && isequal (r(2:end), v{1}(:)'));
  end

  % More rows or columns than an image can hold (empty, so that they fit in memory).
  tooLarge = {"error", "", "The array must have fewer than 2^31 rows and columns"};
  cases(end+1, :) = add ("classifier 2^31 rows", @VORAL_classifier, {zeros(2^31, 0), 2, 0}, 1, tooLarge);
  cases(end+1, :) = add ("statistic 2^31 rows", @VORAL_statistic, {zeros(2^31, 0), 2}, 1, tooLarge);
  cases(end+1, :) = add ("liftfloor 2^31 rows", @liftfloor, {zeros(2^31, 0)}, 1, tooLarge);
  cases(end+1, :) = add ("liftfloor 2^32 columns", @liftfloor, {zeros(0, 2^32)}, 1, tooLarge);

  % Images full of special values.
  for s = {{"NaN", NaN, false}, {"+Inf", Inf, false}, {"-Inf", -Inf, false}, ...
           {"-0", -0, false}, {"subnormal", 1e-40, false}, {"double subnormal", 1e-310, false}, ...
           {"huge", 1e30, true}}
    x = s{1}{2} * ones (6);
    cases(end+1, :) = add (["classifier all " s{1}{1}], @VORAL_classifier, {x, 3, 0.5}, 1, ...
                           @(r) inner (r, s{1}{3}));
  end
  % The statistic of the same images: NaN where the classifier's decision is
  % undefined, -Inf where the squares underflow, +Inf where they overflow.
  for s = {{"NaN", NaN, NaN}, {"+Inf", Inf, NaN}, {"-Inf", -Inf, NaN}, {"-0", -0, NaN}, ...
           {"subnormal", 1e-40, -Inf}, {"double subnormal", 1e-310, NaN}, {"huge", 1e30, Inf}}
    x = s{1}{2} * ones (6);
    cases(end+1, :) = add (["statistic all " s{1}{1}], @VORAL_statistic, {x, 3}, 1, ...
                           @(r) sinner (r, s{1}{3}));
  end
  for s = {NaN, Inf, -Inf, -0, 1e-310}
    x = s{1} * ones (3, 4);
    cases(end+1, :) = add (["liftfloor all " num2str(s{1})], @liftfloor, {x}, 1, single_of (x));
  end
  cases(end+1, :) = add ("liftfloor subnormal reference", @liftfloor, {[1e-40 0 -1]}, 1, ...
                         @(r) r(1) == double (single (1e-40)) && r(2) == 2^floor (log (single (1e-40)) / log (2)));

  % N: vectors, huge, non-finite, every class.
  msgN = "The parameter 'N' is not set correctly";
  for n = {{"vector", [3 4 5], ref3}, {"int8", int8(3), ref3}, {"single", single(3.7), ref3}, ...
           {"uint64", uint64(3), ref3}, {"complex", 3 + 2i, ref3}, {"sparse", sparse(3), ref3}, ...
           {"huge", 1e10, {"error", C, msgN}}, {"2^31", 2^31, {"error", C, msgN}}, ...
           {"int32 max", intmax("int32"), {"error", C, "The image is not valid"}}, ...
           {"Inf", Inf, {"error", C, msgN}}, {"-Inf", -Inf, {"error", C, msgN}}, ...
           {"NaN", NaN, {"error", C, msgN}}, {"true", true, {"error", C, msgN}}, ...
           {"char", "3", {"error", C, "The image is not valid"}}, {"empty", [], {"error", C, msgN}}, ...
           {"empty int", int8([]), {"error", C, msgN}}, {"cell", {3}, {"error", C, msgN}}, ...
           {"struct", struct("n", 3), {"error", C, msgN}}, {"handle", @(x) 3, {"error", C, msgN}}}
    cases(end+1, :) = add (["classifier N " n{1}{1}], @VORAL_classifier, {img, n{1}{2}, 0.1}, 1, n{1}{3});
    % The statistic reads N as the classifier does, with its own identifier.
    expect = n{1}{3};
    if (iscell (expect))
      expect{2} = S;
    else
      expect = sref3;
    end
    cases(end+1, :) = add (["statistic N " n{1}{1}], @VORAL_statistic, {img, n{1}{2}}, 1, expect);
  end

  % Thresholds.
  msgT = "The parameter 'threshold' is not set correctly";
  for t = {{"+Inf", Inf, @(r) inner (r, true) == false && islogical (r)}, ...
           {"-Inf", -Inf, @(r) all (r(:))}, {"NaN", NaN, @(r) inner (r, false)}, ...
           {"vector", [0.1 9], ref3}, {"int8", int8(0), @(r) isequal (r, VORAL_classifier (img, 3, 0))}, ...
           {"empty", [], {"error", C, msgT}}, {"cell", {0.1}, {"error", C, msgT}}, ...
           {"struct", struct(), {"error", C, msgT}}, {"handle", @cos, {"error", C, msgT}}}
    cases(end+1, :) = add (["classifier threshold " t{1}{1}], @VORAL_classifier, {img, 3, t{1}{2}}, 1, t{1}{3});
  end

  % Call shapes.
  cases(end+1, :) = add ("classifier no input", @VORAL_classifier, {}, 1, {"error", C, "Three inputs required."});
  cases(end+1, :) = add ("classifier four inputs", @VORAL_classifier, {img, 3, 0, 0}, 1, {"error", C, "Three inputs required."});
  cases(end+1, :) = add ("classifier no output", @VORAL_classifier, {img, 3, 0}, 0, {"error", C, "One output required."});
  cases(end+1, :) = add ("classifier two outputs", @VORAL_classifier, {img, 3, 0}, 2, {"error", C, "One output required."});
  cases(end+1, :) = add ("statistic no input", @VORAL_statistic, {}, 1, {"error", S, "Two inputs required."});
  cases(end+1, :) = add ("statistic three inputs", @VORAL_statistic, {img, 3, 0}, 1, {"error", S, "Two inputs required."});
  cases(end+1, :) = add ("statistic no output", @VORAL_statistic, {img, 3}, 0, {"error", S, "One output required."});
  cases(end+1, :) = add ("statistic two outputs", @VORAL_statistic, {img, 3}, 2, {"error", S, "One output required."});
  cases(end+1, :) = add ("liftfloor no input", @liftfloor, {}, 1, {"error", L, "One input required."});
  cases(end+1, :) = add ("liftfloor two inputs", @liftfloor, {1, 2}, 1, {"error", L, "One input required."});
  cases(end+1, :) = add ("liftfloor no output", @liftfloor, {1}, 0, {"error", L, "One output required."});
  cases(end+1, :) = add ("liftfloor two outputs", @liftfloor, {1}, 2, {"error", L, "One output required."});

  if (nargin < 1)
    result = rows (cases);
    return;
  end
  [label, fn, args, nout, expect] = cases{k, :};
  outputs = cell (1, nout);
  try
    if (nout == 0)
      fn (args{:});
    else
      [outputs{:}] = fn (args{:});
    end
    err = [];
  catch e
    err = e;
  end
  if (iscell (expect))
    if (isempty (err))
      error ("hostile:noerror", "case %d (%s): no error, expected '%s'", k, label, expect{3});
    end
    got = regexprep (err.message, '^[A-Za-z_]+: ', '', 'once');
    if (! strcmp (err.identifier, expect{2}) || ! strcmp (got, expect{3}))
      error ("hostile:wrongerror", "case %d (%s): [%s] '%s', expected [%s] '%s'", k, label, ...
             err.identifier, err.message, expect{2}, expect{3});
    end
  else
    if (! isempty (err))
      error ("hostile:error", "case %d (%s): unexpected error [%s] %s", k, label, err.identifier, err.message);
    end
    if (! expect (outputs{1}))
      error ("hostile:result", "case %d (%s): unexpected result %s", k, label, mat2str (outputs{1}));
    end
  end
  printf ("case %d (%s): as documented\n", k, label);
  result = true;
end
