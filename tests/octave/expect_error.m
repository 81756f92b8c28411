function expect_error (code, id, message)
  % EXPECT_ERROR  Runs CODE in the caller's workspace and checks that it
  % raises an error with exactly the identifier ID and the message MESSAGE
  % (after the "name: " prefix that Octave puts before a MEX error).
  try
    evalin ("caller", code);
  catch err
    got = regexprep (err.message, '^[A-Za-z_]+: ', '', 'once');
    if (! strcmp (err.identifier, id) || ! strcmp (got, message))
      error ("expect_error:mismatch", "%s\n  expected [%s] '%s'\n  got      [%s] '%s'", ...
             code, id, message, err.identifier, err.message);
    end
    return;
  end
  error ("expect_error:none", "%s\n  raised no error (expected '%s')", code, message);
end
