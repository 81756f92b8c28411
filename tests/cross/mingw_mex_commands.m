function commands = mingw_mex_commands (calls, host, cxx, api_include, api_libdir, workdir)
  % MINGW_MEX_COMMANDS  The compiler and linker commands that HOST's mex
  % runs on Windows with MinGW-w64's g++ for the mex calls CALLS of
  % build_voral_mex (a dry run for HOST on win64-mingw), as bash command
  % lines run by CXX, in the order of each host's link line:
  %   MATLAB  compile: g++ -c DEFINES INCLUDE CXXFLAGS CXXOPTIMFLAGS source -o object
  %           link:    g++ LDFLAGS LDTYPE LINKOPTIM LINKEXPORT objects libraries LINKLIBS -o file
  %           with MATLAB's defaults for the variables, each NAME=value of a
  %           call expanding $NAME to them; its export file names mexFunction
  %           (written into WORKDIR), and its LINKLIBS the import libraries
  %           libmx.lib, libmex.lib, libmat.lib of API_LIBDIR
  %   Octave  compile: g++ -c INCFLAGS CXXFLAGS source -o object
  %           link:    g++ -o file objects libraries DL_LDFLAGS LDFLAGS -loctinterp -loctave
  %           in the call's folder, CXXFLAGS and LDFLAGS from the call's
  %           environment; DL_LDFLAGS those of Octave's MinGW builds, which
  %           export every symbol; liboctinterp.dll.a in API_LIBDIR
  % API_INCLUDE holds mex.h. A compile command makes its output folder.
  matlab = strcmp (host, "matlab");
  if matlab
    defaults = struct ( ...
      "CXXFLAGS", "-fexceptions -fno-omit-frame-pointer -std=c++11", ...
      "CXXOPTIMFLAGS", "-O2 -fwrapv -DNDEBUG", ...
      "LDFLAGS", "-m64 -Wl,--no-undefined", ...
      "LINKLIBS", sprintf ("-L%s -llibmx -llibmex -llibmat -lm", quoted (api_libdir)));
    defines = "-DMATLAB_MEX_FILE ";
    export_file = fullfile (workdir, "mexFunction.def");
    fid = fopen (export_file, "w");
    fprintf (fid, "EXPORTS\n  mexFunction\n");
    fclose (fid);
  else
    defines = "";
    defaults = struct ("CXXFLAGS", "", "CXXOPTIMFLAGS", "", "LDFLAGS", "", ...
                       "LINKLIBS", sprintf ("-L%s -loctinterp -loctave", quoted (api_libdir)));
  end
  commands = {};
  for k = 1:numel (calls)
    vars = defaults;
    for e = 1:rows (calls(k).env)
      vars.(calls(k).env{e, 1}) = calls(k).env{e, 2};
    end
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
      if any (strcmp (a, {"-outdir", "-output", "-o"}))
        if strcmp (a, "-outdir")
          outdir = args{i + 1};
        else
          output = args{i + 1};
        end
        i += 1;
      elseif ! isempty (tok)
        vars.(tok{1}) = strrep (tok{2}, ["$" tok{1}], defaults.(tok{1}));
      elseif strncmp (a, "-I", 2)
        includes{end + 1} = ["-I" quoted(a(3:end))];
      elseif strncmp (a, "-L", 2)
        libraries{end + 1} = ["-L" quoted(a(3:end))];
      elseif strncmp (a, "-l", 2)
        libraries{end + 1} = a;
      elseif any (strcmp (a, {"-c", "-R2018a"}))
        % compile only; the API release is MATLAB's concern
      else
        inputs{end + 1} = a;
      end
      i += 1;
    end
    sources = inputs(! cellfun (@isempty, regexp (inputs, '\.cpp$')));
    objects = inputs(cellfun (@isempty, regexp (inputs, '\.cpp$')));
    compile = @(src, obj) sprintf ("mkdir -p %s && %s -c %s-I%s %s %s %s %s -o %s", ...
                                   quoted (fileparts (obj)), quoted (cxx), defines, quoted (api_include), ...
                                   strjoin (includes, " "), vars.CXXFLAGS, vars.CXXOPTIMFLAGS, ...
                                   quoted (src), quoted (obj));
    if strcmp (calls(k).step, "compile")
      if matlab
        [~, base] = fileparts (sources{1});
        object = fullfile (outdir, [base ".obj"]);
      else
        object = output;
      end
      commands{end + 1} = compile (sources{1}, object);
      continue;
    end
    % A link: under MATLAB the call compiles its gateway first.
    for s = 1:numel (sources)
      [~, base] = fileparts (sources{s});
      object = fullfile (workdir, ["link_" output], [base ".obj"]);
      commands{end + 1} = compile (sources{s}, object);
      objects = [{object}, objects];
    end
    objects = strjoin (cellfun (@quoted, objects, "UniformOutput", false), " ");
    if matlab
      commands{end + 1} = sprintf ("%s %s -shared -s %s %s %s %s -o %s", quoted (cxx), vars.LDFLAGS, ...
                                   quoted (export_file), objects, strjoin (libraries, " "), vars.LINKLIBS, ...
                                   quoted (fullfile (outdir, [output ".mexw64"])));
    else
      commands{end + 1} = sprintf ("cd %s && %s -o %s %s %s %s %s %s", quoted (calls(k).dir), quoted (cxx), ...
                                   quoted (output), objects, strjoin (libraries, " "), ...
                                   "-shared -Wl,--export-all-symbols -Wl,--enable-auto-import", ...
                                   vars.LDFLAGS, vars.LINKLIBS);
    end
  end
end

function s = quoted (s)
  s = ['"' s '"'];
end
