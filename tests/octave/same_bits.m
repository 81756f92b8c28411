function same_bits (got, expected, label)
  % SAME_BITS  Checks that two double arrays have the same size and the same
  % bits in every element (the sign of zero and NaN included).
  if (! isa (got, "double") || ! isequal (size (got), size (expected)))
    error ("same_bits:shape", "%s: class %s size %s, expected double %s", label, class (got), ...
           mat2str (size (got)), mat2str (size (expected)));
  end
  g = typecast (got(:), "uint64");
  e = typecast (expected(:), "uint64");
  bad = find (g != e, 1);
  if (! isempty (bad))
    error ("same_bits:value", "%s: element %d is %.17g (0x%s), expected %.17g (0x%s)", label, ...
           bad, got(bad), dec2hex (g(bad)), expected(bad), dec2hex (e(bad)));
  end
end
