function commands = matlab_mex_commands (calls, octave_include, octave_libdir, fixture_dir, workdir)
  % MATLAB_MEX_COMMANDS  The compiler and linker commands that MATLAB's mex
  % runs on Linux with g++ for the mex calls CALLS of build_voral_mex (a dry
  % run for MATLAB on glnxa64), in the order of MATLAB's options file:
  %   compile:  g++ -c DEFINES INCLUDE CXXFLAGS CXXOPTIMFLAGS source -o object
  %   link:     g++ LDFLAGS LDTYPE LINKOPTIM LINKEXPORTVER objects libraries LINKLIBS -o file
  % with MATLAB's defaults for the variables, each NAME=value of a call
  % expanding $NAME to them. Octave's headers and libraries stand in for
  % MATLAB's, and the version record of fixture_dir (compiled into workdir)
  % for MATLAB's. A compile command's output folder is made by the command.
  defaults = struct ( ...
    "CXXFLAGS", "-fexceptions -fPIC -fno-omit-frame-pointer -pthread -std=c++11", ...
    "CXXOPTIMFLAGS", "-O -DNDEBUG", ...
    "LDFLAGS", "-pthread -Wl,--no-undefined", ...
    "LINKLIBS", sprintf ("-Wl,--as-needed -Wl,-rpath-link,%s -L%s -loctinterp -loctave -lm -lstdc++", ...
                         octave_libdir, octave_libdir));
  commands = {};
  for k = 1:numel (calls)
    vars = defaults;
    includes = {};
    libraries = {};
    inputs = {};
    outdir = "";
    output = "";
    args = calls(k).args;
    i = 1;
    while i <= numel (args)
      a = args{i};
      tok = regexp (a, '^([A-Z]+)=(.*)$', "tokens", "once");
      if any (strcmp (a, {"-outdir", "-output"}))
        if strcmp (a, "-outdir")
          outdir = args{i + 1};
        else
          output = args{i + 1};
        end
        i += 1;
      elseif ! isempty (tok)
        vars.(tok{1}) = strrep (tok{2}, ["$" tok{1}], vars.(tok{1}));
      elseif strncmp (a, "-I", 2)
        includes{end + 1} = a;
      elseif strncmp (a, "-L", 2) || strncmp (a, "-l", 2)
        libraries{end + 1} = a;
      elseif any (strcmp (a, {"-c", "-R2018a"}))
        % compile only; the API is the one this record and map stand for
      else
        inputs{end + 1} = a;
      end
      i += 1;
    end
    % The sources of a call, and in a link call MATLAB's version record, are
    % compiled with the call's flags.
    sources = inputs(! cellfun (@isempty, regexp (inputs, '\.cpp$')));
    objdir = outdir;
    if strcmp (calls(k).step, "link")
      sources{end + 1} = fullfile (fixture_dir, "mexapi_version.cpp");
      objdir = fullfile (workdir, ["link_" output]);
    end
    objects = {};
    for i = 1:numel (sources)
      [~, base] = fileparts (sources{i});
      objects{end + 1} = fullfile (objdir, [base ".o"]);
      commands{end + 1} = sprintf ("mkdir -p %s && g++ -c -D_GNU_SOURCE -DMATLAB_MEX_FILE %s -I%s %s %s %s -o %s", ...
                                   objdir, strjoin (includes, " "), octave_include, vars.CXXFLAGS, ...
                                   vars.CXXOPTIMFLAGS, sources{i}, objects{end});
    end
    if strcmp (calls(k).step, "link")
      objects = [objects(1:end-1), inputs(cellfun (@isempty, regexp (inputs, '\.cpp$'))), objects(end)];
      commands{end + 1} = sprintf ("g++ %s -shared -O -Wl,--version-script,%s/mex_version.map %s %s %s -o %s/%s.mex", ...
                                   vars.LDFLAGS, fixture_dir, strjoin (objects, " "), ...
                                   strjoin (libraries, " "), vars.LINKLIBS, outdir, output);
    end
  end
end
