function test_build_script_dry_run ()
  % The mex calls that build_voral_mex would make, for every host and
  % platform, checked against the syntax that MATLAB's and Octave's mex take.
  % The script runs on a small source tree (a copy of it in a fixture) that
  % holds a file of every instruction-set suffix, in a folder whose name
  % holds a space, and builds into another such folder.
  [base, fixture, libs] = make_fixture ();
  outdir = "/tmp/voral out";
  addpath (fullfile (fixture, "scripts"));
  unwind_protect
    cases = {
      % host      platform        OpenCV options
      "matlab",   "glnxa64",      {};
      "matlab",   "glnxa64",      {"Static", false};
      "matlab",   "maci64",       {"OpenCVInclude", "/opt/homebrew/include/opencv4", "OpenCVLib", "/opt/homebrew/lib"};
      "matlab",   "maca64",       {"OpenCVInclude", "/opt/homebrew/include/opencv4", "OpenCVLib", "/opt/homebrew/lib"};
      "matlab",   "win64-msvc",   {"OpenCVInclude", 'C:\opencv\build\include', "OpenCVLib", libs.msvc};
      "matlab",   "win64-msvc",   {"OpenCVInclude", 'C:\opencv\build\include', "OpenCVLib", 'C:\opencv\lib', "OpenCVLibName", "opencv_world4100"};
      "matlab",   "win64-mingw",  {"OpenCVInclude", 'C:\msys64\mingw64\include\opencv4', "OpenCVLib", libs.mingw};
      "octave",   "glnxa64",      {};
      "octave",   "glnxa64",      {"Static", false};
      "octave",   "maca64",       {"OpenCVInclude", "/opt/homebrew/include/opencv4", "OpenCVLib", "/opt/homebrew/lib"};
      "octave",   "win64-mingw",  {"OpenCVInclude", 'C:\msys64\mingw64\include\opencv4', "OpenCVLib", libs.mingw};
      "octave",   "linux-arm64",  {"OpenCVInclude", "/usr/include/opencv4", "OpenCVLib", "/usr/lib/aarch64-linux-gnu", "Static", false};
      % the self-contained core; an archive of one's own without a CMake config
      "matlab",   "glnxa64",      {"OpenCVCore", libs.core};
      "octave",   "glnxa64",      {"OpenCVCore", libs.core};
      "matlab",   "maca64",       {"OpenCVCore", libs.core};
      "matlab",   "win64-msvc",   {"OpenCVCore", libs.msvc_core};
      "octave",   "win64-mingw",  {"OpenCVCore", libs.mingw_core};
      "matlab",   "glnxa64",      {"OpenCVInclude", "/opt/own/include", "OpenCVLib", libs.own};
    };
    for c = 1:rows (cases)
      [host, platform, extra] = cases{c, :};
      label = sprintf ("%s on %s %s", host, platform, strjoin (cellfun (@num2str, extra, "UniformOutput", false), " "));
      lastwarn ("");
      calls = build_voral_mex (outdir, "DryRun", true, "Host", host, "Platform", platform, ...
                               "XsimdInclude", "/opt/xsimd/include", extra{:});
      [~, warned] = lastwarn ();
      check_calls (calls, host, platform, extra, fixture, label);
      check_quoting (calls, {fixture, outdir}, host, outdir, label);
      check_opencv_libraries (calls, host, platform, extra, libs, warned, label);
    end

    % Where the headers are searched, in order: an Intel MATLAB (also under
    % Rosetta) takes the x86-64 Homebrew in /usr/local before /opt/homebrew.
    for platform = {"maci64", "maca64"}
      try
        build_voral_mex (outdir, "DryRun", true, "Host", "matlab", "Platform", platform{1});
        error ("no error raised for %s without OpenCV", platform{1});
      catch err
        assert (strcmp (err.identifier, "build_voral_mex:opencv"), err.message);
        usr_local = strfind (err.message, "/usr/local/include");
        homebrew = strfind (err.message, "/opt/homebrew/include");
        assert (! isempty (usr_local) && ! isempty (homebrew), err.message);
        assert ((usr_local(1) < homebrew(1)) == strcmp (platform{1}, "maci64"), ...
                [platform{1} ": search order: " err.message]);
      end
    end
    raises (@() build_voral_mex ("/tmp/o", "DryRun", true, "OpenCVCore", libs.core, "OpenCVLib", "/x"), ...
            "build_voral_mex:options", "without");

    % Octave's mex is MinGW-w64's g++ on Windows; MATLAB has no Arm Linux release.
    raises (@() build_voral_mex ("/tmp/o", "DryRun", true, "Host", "octave", "Platform", "win64-msvc"), ...
            "build_voral_mex:platform", "MinGW-w64");
    raises (@() build_voral_mex ("/tmp/o", "DryRun", true, "Host", "matlab", "Platform", "linux-arm64"), ...
            "build_voral_mex:platform", "no release");
    % A Windows folder without an OpenCV library asks for its name.
    raises (@() build_voral_mex ("/tmp/o", "DryRun", true, "Host", "matlab", "Platform", "win64-msvc", ...
                                 "OpenCVInclude", 'C:\i', "OpenCVLib", fixture), ...
            "build_voral_mex:opencv", "OpenCVLibName");
    raises (@() build_voral_mex ("/tmp/o", "DryRun", true, "OpenCVLibs", "/x"), ...
            "build_voral_mex:options", "unknown option");

    check_home_folders (libs);
    check_libraries_by_path (base);
  unwind_protect_cleanup
    rmpath (fullfile (fixture, "scripts"));
    confirm_recursive_rmdir (false, "local");
    rmdir (base, "s");
  end_unwind_protect
end

% Folders that begin with ~ are taken in the home folder (HOME, else
% USERPROFILE), since nothing between the script and the compiler expands
% them inside -I~/...: the output folder and each folder option, for each
% host's way of passing them; no call holds a ~ afterwards.
function check_home_folders (libs)
  saved = {getenv("HOME"), getenv("USERPROFILE")};
  had_profile = ! isempty (saved{2});
  unwind_protect
    xs = {"XsimdInclude", "~/xsimd/include"};
    cases = {
      % HOME            USERPROFILE          host      platform       output folder  options                                                 expected folders (output first)
      "/home/u s",      "",                  "matlab", "glnxa64",     "~/voral",     {"OpenCVCore", "~/opencv-core", xs{:}},               {"/home/u s/voral", "-I/home/u s/opencv-core/include", "/home/u s/opencv-core/lib/libopencv_core.a", "-I/home/u s/xsimd/include"};
      "/home/u s",      "",                  "octave", "glnxa64",     "~/voral",     {"OpenCVCore", "~/opencv-core", xs{:}},               {"/home/u s/voral", "-I/home/u s/opencv-core/include", "/home/u s/opencv-core/lib/libopencv_core.a", "-I/home/u s/xsimd/include"};
      "/home/u/",       "",                  "octave", "glnxa64",     "~",           {"OpenCVInclude", "~/cv/include", "OpenCVLib", "~/cv/lib", "Static", false, xs{:}}, {"/home/u/", "-I/home/u/cv/include", "-L/home/u/cv/lib", "-I/home/u/xsimd/include"};
      "/Users/u",       "",                  "matlab", "maca64",      "~/voral",     {"OpenCVInclude", "~/cv/include", "OpenCVLib", "~/cv/lib", xs{:}}, {"/Users/u/voral", "-I/Users/u/cv/include", "-L/Users/u/cv/lib", "-I/Users/u/xsimd/include"};
      "",               'C:\Users\u',        "matlab", "win64-msvc",  '~\voral',     {"OpenCVCore", '~\opencv-core', "OpenCVLibName", "opencv_core4100", "XsimdInclude", '~\xsimd'}, {'C:\Users\u\voral', '-IC:\Users\u\opencv-core/include', '-LC:\Users\u\opencv-core/lib', '-IC:\Users\u\xsimd'};
      "",               'C:\Users\u\',       "octave", "win64-mingw", '~/voral',     {"OpenCVInclude", '~\cv\include', "OpenCVLib", '~\cv\lib', "OpenCVLibName", "opencv_core4100", "XsimdInclude", '~/xsimd'}, {'C:\Users\u/voral', '-IC:\Users\u\cv\include', '-LC:\Users\u\cv\lib', '-IC:\Users\u/xsimd'};
    };
    for c = 1:rows (cases)
      [home, profile, host, platform, outdir, extra, want] = cases{c, :};
      setenv ("HOME", home);
      setenv ("USERPROFILE", profile);
      label = sprintf ("%s on %s, HOME '%s', USERPROFILE '%s', %s", host, platform, home, profile, outdir);
      calls = build_voral_mex (outdir, "DryRun", true, "Host", host, "Platform", platform, extra{:});
      words = {};
      for k = 1:numel (calls)
        words = [words, calls(k).args, calls(k).env(:)', {calls(k).dir}];
      end
      % Each call's words, and the words inside NAME=value overrides.
      inner = regexp (strjoin (regexprep (words, '^[A-Z]+=', ""), " "), '"[^"]*"|\S+', "match");
      words = [words, regexprep(inner, '^"|"$', "")];
      assert (! any (cellfun (@(w) any (w == "~"), words)), [label ": a ~ left in a call"]);
      links = calls(strcmp ({calls.step}, "link"));
      for k = 1:numel (links)
        if strcmp (host, "matlab")
          made_in = links(k).args{find (strcmp (links(k).args, "-outdir")) + 1};
        else
          made_in = links(k).dir;
        end
        assert (strcmp (made_in, want{1}), [label ": built into " made_in]);
      end
      for w = want(2:end)
        assert (any (strcmp (words, w{1})), [label ": no " w{1}]);
      end
    end
    setenv ("HOME", "");
    setenv ("USERPROFILE", "");
    raises (@() build_voral_mex ("~/voral", "DryRun", true, "Host", "octave", "Platform", "glnxa64"), ...
            "build_voral_mex:home", "HOME");
  unwind_protect_cleanup
    setenv ("HOME", saved{1});
    if had_profile
      setenv ("USERPROFILE", saved{2});
    else
      unsetenv ("USERPROFILE");
    end
  end_unwind_protect
end

% Libraries that a core's CMake config names by their path (OpenCV records
% the system's zlib so where its build uses it): a shared one is linked as
% -L<folder> -l<name> (Octave's mkoctfile refuses a .so, .dylib or .tbd file
% as an argument), a static archive by its path; on Windows every library
% as -L<folder> -l<name>. Each row is one config entry, linked after the
% core's own library by both hosts where the platform has them.
function check_libraries_by_path (base)
  cases = {
    % platforms                       entry in the config                                 expected words, in order
    {"glnxa64"},                      "/usr/lib/x86_64-linux-gnu/libz.so",                {"-L/usr/lib/x86_64-linux-gnu", "-lz"};
    {"glnxa64"},                      "/opt/z 1/libz.so.1.2.13",                          {"-L/opt/z 1", "-l:libz.so.1.2.13"};
    {"glnxa64"},                      "/opt/q/qz.so",                                     {"-L/opt/q", "-l:qz.so"};
    {"linux-arm64"},                  "/usr/lib/aarch64-linux-gnu/libz.so",               {"-L/usr/lib/aarch64-linux-gnu", "-lz"};
    {"glnxa64", "maca64"},            "/opt/z/libextra.a",                                {"/opt/z/libextra.a"};
    {"maci64", "maca64"},             "/opt/homebrew/opt/zlib/lib/libz.1.dylib",          {"-L/opt/homebrew/opt/zlib/lib", "-lz.1"};
    {"maca64"},                       "/Library/Developer/CommandLineTools/SDKs/MacOSX.sdk/usr/lib/libz.tbd", ...
                                      {"-L/Library/Developer/CommandLineTools/SDKs/MacOSX.sdk/usr/lib", "-lz"};
    {"win64-mingw"},                  "C:/msys64/mingw64/lib/libz.dll.a",                 {"-LC:/msys64/mingw64/lib", "-lz"};
    {"win64-msvc"},                   "C:/vcpkg/installed/x64-windows/lib/zlib.lib",      {"-LC:/vcpkg/installed/x64-windows/lib", "-lzlib"};
  };
  cores.unix = fullfile (base, "core by path");
  cores.msvc = fullfile (base, "msvc core by path");
  cores.mingw = fullfile (base, "mingw core by path");
  for f = {fullfile(cores.unix, "lib", "libopencv_core.a"), fullfile(cores.msvc, "lib", "opencv_core460.lib"), ...
           fullfile(cores.mingw, "lib", "libopencv_core460.a")}
    mkdir (fullfile (fileparts (f{1}), "cmake", "opencv4"));
    fclose (fopen (f{1}, "w"));
  end
  for c = 1:rows (cases)
    [platforms, entry, want] = cases{c, :};
    for p = platforms
      platform = p{1};
      windows = strncmp (platform, "win64", 5);
      core = ifelse (strcmp (platform, "win64-msvc"), cores.msvc, ifelse (strcmp (platform, "win64-mingw"), cores.mingw, cores.unix));
      fid = fopen (fullfile (core, "lib", "cmake", "opencv4", "OpenCVModules.cmake"), "w");
      fprintf (fid, "set_target_properties(opencv_core PROPERTIES\n  INTERFACE_LINK_LIBRARIES \"\\$<LINK_ONLY:dl>;%s;\\$<LINK_ONLY:m>\"\n)\n", entry);
      fclose (fid);
      hosts = {"matlab", "octave"};
      if strcmp (platform, "linux-arm64") || strcmp (platform, "maci64")
        hosts = ifelse (strcmp (platform, "maci64"), {"matlab"}, {"octave"});
      elseif strcmp (platform, "win64-msvc")
        hosts = {"matlab"};
      end
      for h = hosts
        label = sprintf ("%s on %s, config naming %s", h{1}, platform, entry);
        calls = build_voral_mex ("/tmp/voral out", "DryRun", true, "Host", h{1}, "Platform", platform, ...
                                 "XsimdInclude", "/opt/xsimd/include", "OpenCVCore", core);
        links = calls(strcmp ({calls.step}, "link"));
        for k = 1:numel (links)
          what = sprintf ("%s: link %s", label, links(k).name);
          words = links(k).args;
          linklibs = words(strncmp (words, "LINKLIBS=", 9));
          if ! isempty (linklibs)
            % MATLAB on Linux: the libraries in LINKLIBS, a quoted word one path.
            words = regexprep (regexp (linklibs{1}(10:end), '"[^"]*"|\S+', "match"), '^"|"$', "");
          end
          at = find (strcmp (words, want{1}));
          assert (numel (at) == 1 && at + numel (want) - 1 <= numel (words) ...
                  && isequal (words(at:at + numel (want) - 1), want), ...
                  [what ": " strjoin(want, " ") " not in " strjoin(words, " ")]);
          if ! strcmp (want{end}, entry)
            assert (! any (strcmp (words, entry)), [what ": the library's path passed as a file"]);
          end
          own = ifelse (windows, "-lopencv_core460", fullfile (core, "lib", "libopencv_core.a"));
          before = find (strcmp (words, own));
          assert (numel (before) == 1 && before < at, [what ": the core's library, then what it needs"]);
          if strcmp (h{1}, "octave")
            % What mkoctfile takes: options, objects and archives.
            files = links(k).args(! strncmp (links(k).args, "-", 1));
            files(strcmp (files, [links(k).name ".mex"])) = [];
            assert (all (regexp_any (files, '\.(o|a)$')), [what ": mkoctfile refuses " strjoin(files, " ")]);
          end
        end
      end
    end
  end
end

function [base, fixture, libs] = make_fixture ()
  base = tempname ();
  fixture = fullfile (base, "voral src");
  here = fileparts (mfilename ("fullpath"));
  files = {"bridge/array_conversion.cpp", "bridge/layout_kernels_sse2.cpp", "bridge/layout_kernels_avx2.cpp", ...
           "bridge/layout_kernels_avx512bw.cpp", "bridge/layout_kernels_neon64.cpp", "bridge/array_conversion.h", ...
           "engine/block_grid.cpp", "engine/cpu_features.cpp", "engine/log_float.cpp", ...
           "classifier/VORAL_classifier_gateway.cpp", "classifier/VORAL_statistic_gateway.cpp", ...
           "classifier/block_kernels_avx2.cpp", ...
           "floorclamp/liftfloor_gateway.cpp", "floorclamp/floor_rule.cpp", ...
           "msvc/opencv_world4100d.lib", "msvc/opencv_core4100d.lib", "msvc/opencv_core4100.lib", ...
           "mingw/libopencv_core4100.dll.a", ...
           "core/include/opencv2/core.hpp", "core/lib/libopencv_core.a", "core/lib/libzlib.a", ...
           "msvc core/lib/opencv_core460.lib", "msvc core/lib/zlib.lib", ...
           "mingw core/lib/libopencv_core460.a", "mingw core/lib/libzlib.a", "own/libopencv_core.a"};
  for f = files
    [folder, name, ext] = fileparts (fullfile (fixture, f{1}));
    if ! exist (folder, "dir")
      mkdir (folder);
    end
    fclose (fopen (fullfile (folder, [name ext]), "w"));
  end
  mkdir (fullfile (fixture, "scripts"));
  copyfile (fullfile (here, "..", "..", "scripts", "build_voral_mex.m"), fullfile (fixture, "scripts"));
  copyfile (fullfile (here, "..", "..", "engine", "simd_targets.h"), fullfile (fixture, "engine"));
  libs.msvc = fullfile (fixture, "msvc");
  libs.mingw = fullfile (fixture, "mingw");
  libs.core = fullfile (fixture, "core");
  libs.msvc_core = fullfile (fixture, "msvc core");
  libs.mingw_core = fullfile (fixture, "mingw core");
  libs.own = fullfile (fixture, "own");
  % What OpenCV's CMake config records for a static core: its bundled zlib
  % (a target), system libraries by name, and a file by its path.
  record = ['set_target_properties(opencv_core PROPERTIES' "\n" ...
            '  INTERFACE_LINK_LIBRARIES "\$<LINK_ONLY:zlib>;\$<LINK_ONLY:dl>;\$<LINK_ONLY:m>;/opt/z/libextra.a"' "\n)\n"];
  for core = {libs.core, libs.msvc_core, libs.mingw_core}
    mkdir (fullfile (core{1}, "lib", "cmake", "opencv4"));
    fid = fopen (fullfile (core{1}, "lib", "cmake", "opencv4", "OpenCVModules.cmake"), "w");
    fputs (fid, record);
    fclose (fid);
  end
end

% Paths with spaces inside a variable's value (the host pastes it into a
% command line) are quoted; Octave's links, whose output path its mex does
% not quote, run in the output folder and name the file without a folder.
function check_quoting (calls, spaced, host, outdir, label)
  for k = 1:numel (calls)
    what = sprintf ("%s: %s %s", label, calls(k).step, calls(k).name);
    values = calls(k).env(:, 2)';
    vars = calls(k).args(regexp_any (calls(k).args, '^[A-Z]+='));
    values = [values, regexprep(vars, '^[A-Z]+=', '')];
    for v = 1:numel (values)
      for p = 1:numel (spaced)
        at = strfind (values{v}, spaced{p});
        for a = at
          assert (a > 1 && values{v}(a - 1) == '"', [what ": unquoted path in " values{v}]);
        end
      end
    end
    if strcmp (calls(k).step, "link") && strcmp (host, "octave")
      output = calls(k).args{find (strcmp (calls(k).args, "-o")) + 1};
      assert (strcmp (output, [calls(k).name ".mex"]) && strcmp (calls(k).dir, outdir), ...
              [what ": output named in the output folder"]);
    else
      assert (isempty (calls(k).dir), [what ": runs in the current folder"]);
    end
  end
end

% The libraries linked with OpenCV: for the self-contained core or an archive
% of one's own, what its config records and nothing of the system's; a
% warning under MATLAB on Linux only where the system's OpenCV is taken.
function check_opencv_libraries (calls, host, platform, extra, libs, warned, label)
  links = calls(strcmp ({calls.step}, "link"));
  core = "";
  if any (strcmp (extra, "OpenCVCore"))
    core = extra{find (strcmp (extra, "OpenCVCore")) + 1};
  end
  own = any (strcmp (extra, "OpenCVLib")) && strcmp (extra{find (strcmp (extra, "OpenCVLib")) + 1}, libs.own);
  system_libs = {"-ltbb", "-lGLX", "-llapack", "-lblas", "-lz", "-lpthread"};
  for k = 1:numel (links)
    what = sprintf ("%s: link %s", label, links(k).name);
    words = links(k).args;
    linklibs = links(k).args(strncmp (links(k).args, "LINKLIBS=", 9));
    if ! isempty (linklibs)
      % Quoted paths are one word.
      words = [words, regexprep(regexp(linklibs{1}(10:end), '"[^"]*"|\S+', "match"), '^"|"$', "")];
    end
    if ! isempty (core)
      assert (! any (ismember (system_libs, words)), [what ": a system library for the core"]);
      if strncmp (platform, "win64", 5)
        name = "opencv_core460";
        assert (any (strcmp (words, ["-l" name])) && any (strcmp (words, ["-L" fullfile(core, "lib")])), ...
                [what ": the core's library"]);
        assert (any (strcmp (words, "-lzlib")) && any (strcmp (words, "-ldl")) ...
                && any (strcmp (words, "-L/opt/z")) && any (strcmp (words, "-lextra")), ...
                [what ": what the core's config records"]);
      else
        archive = find (strcmp (words, fullfile (core, "lib", "libopencv_core.a")));
        zlib = find (strcmp (words, fullfile (core, "lib", "libzlib.a")));
        assert (numel (archive) == 1 && numel (zlib) == 1 && zlib > archive, [what ": the core, then its zlib"]);
        assert (any (strcmp (words, "-ldl")) && any (strcmp (words, "-lm")) ...
                && any (strcmp (words, "/opt/z/libextra.a")), [what ": what the core's config records"]);
      end
    elseif own
      assert (! any (regexp_any (words, '^-l[^:]')), [what ": a library added to an archive of one's own"]);
    end
  end
  system = isempty (core) && ! any (strcmp (extra, "OpenCVLib"));
  expect_warning = strcmp (host, "matlab") && strcmp (platform, "glnxa64") && system ...
                   && (exist ("/usr/lib/x86_64-linux-gnu/libopencv_core.a", "file") ...
                       || exist ("/usr/lib/x86_64-linux-gnu/libopencv_core.so", "file"));
  assert (strcmp (warned, "build_voral_mex:systemOpenCV") == expect_warning, ...
          [label ": the warning about the system's OpenCV"]);
end

function check_calls (calls, host, platform, extra, root, label)
  matlab = strcmp (host, "matlab");
  linux = any (strcmp (platform, {"glnxa64", "linux-arm64"}));
  msvc = strcmp (platform, "win64-msvc");
  isa_target = any (strcmp (platform, {"glnxa64", "maci64", "win64-msvc"}));
  % The self-contained core is an archive on every platform, linked by its
  % path where the library is not named with -l (off Windows).
  static = (linux && ! any (strcmp (extra, "Static"))) ...
           || (any (strcmp (extra, "OpenCVCore")) && ! strncmp (platform, "win64", 5));

  compiles = calls(strcmp ({calls.step}, "compile"));
  links = calls(strcmp ({calls.step}, "link"));
  assert (strcmp ({links.name}, {"VORAL_classifier", "VORAL_statistic", "liftfloor"}), [label ": link steps"]);
  % Every source once, each by its own call, headers not compiled; under
  % MATLAB the gateways by the link calls, so that mex links as for C++.
  gateways = strcat (root, "/", {"classifier/VORAL_classifier_gateway.cpp", ...
                                 "classifier/VORAL_statistic_gateway.cpp", "floorclamp/liftfloor_gateway.cpp"});
  expected = strcat (root, "/", {"bridge/array_conversion.cpp", "bridge/layout_kernels_sse2.cpp", ...
      "bridge/layout_kernels_avx2.cpp", "bridge/layout_kernels_avx512bw.cpp", "bridge/layout_kernels_neon64.cpp", ...
      "engine/block_grid.cpp", "engine/cpu_features.cpp", "engine/log_float.cpp", ...
      "classifier/block_kernels_avx2.cpp", "floorclamp/floor_rule.cpp"});
  if ! matlab
    expected = [expected, gateways];
  end
  assert (isequal (sort ({compiles.name}), sort (expected)), [label ": compiled sources"]);

  for k = 1:numel (calls)
    args = calls(k).args;
    what = sprintf ("%s: %s %s", label, calls(k).step, calls(k).name);
    check_documented_syntax (args, matlab, what);
    assert (! any (strncmp (args, "-Wl,", 4)), [what ": a bare -Wl, argument"]);
    assert (any (strcmp (args, "-R2018a")) == matlab, [what ": -R2018a under MATLAB, never under Octave"]);
    all_text = strjoin ([args, calls(k).env(:)'], " ");
    % libgcc linked in only into a Windows DLL built by MinGW-w64.
    assert (isempty (strfind (all_text, "-static-libgcc")) ...
            || (strcmp (platform, "win64-mingw") && strcmp (calls(k).step, "link")), [what ": -static-libgcc"]);
    if matlab
      assert (isempty (calls(k).env), [what ": MATLAB's mex takes its flags as arguments"]);
      assert (isempty (strfind (all_text, "--version-script")), [what ": a second version script"]);
    else
      assert (! any (regexp_any (args, "^[A-Z]+=")), [what ": Octave's mex reads flags from the environment"]);
    end
  end

  % The calls that compile: each compile call, and under MATLAB the link
  % calls with their gateways.
  compiling = compiles;
  if matlab
    compiling = [compiles, links];
  end
  for k = 1:numel (compiling)
    args = compiling(k).args;
    sources = args(regexp_any (args, '\.cpp$'));
    assert (numel (sources) == 1, [label ": one source a call"]);
    src = sources{1};
    what = sprintf ("%s: %s %s", label, compiling(k).step, src);
    if strcmp (compiling(k).step, "compile")
      assert (strcmp (src, compiling(k).name) && any (strcmp (args, "-c")), [what ": compile only"]);
    else
      assert (strcmp (src, gateways{k - numel (compiles)}), [what ": the MEX file's own gateway"]);
    end
    flags = compile_flags (compiling(k), matlab, msvc, what);
    words = strsplit (flags, " ");
    if msvc
      assert (any (strcmp (words, "/std:c++17")) && any (strcmp (words, "/fp:precise")), [what ": MSVC flags"]);
      % VS 2022 17.10 on: no constexpr std::mutex constructor, which the
      % older msvcp140.dll that MATLAB loads does not have.
      assert (any (strcmp (words, "/D_DISABLE_CONSTEXPR_MUTEX_CONSTRUCTOR")), [what ": the mutex define"]);
      assert (! any (strncmp (words, "/fp:fast", 8)) && ! any (strncmp (words, "/fp:contract", 12)), what);
      assert (! any (strncmp (words, "-", 1)), [what ": GNU flags given to MSVC"]);
    else
      assert (any (strcmp (words, "-std=c++1z")) && any (strcmp (words, "-ffp-contract=off")), ...
              [what ": C++17 and no contraction"]);
      assert (! any (strcmp (words, "-ffast-math")) && ! any (strncmp (words, "/", 1)), what);
      % Octave's flags from the environment replace its defaults.
      assert (any (strcmp (words, "-O2")) == ! matlab, [what ": -O2 only where the defaults are replaced"]);
      % MATLAB's mex compiles its exported version record with these flags.
      assert (! matlab || ! any (strncmp (words, "-fvisibility", 12)), [what ": hidden visibility under MATLAB"]);
    end
    % Instruction-set flags: only on x86-64 targets, only on the suffixed files.
    isa = words(! cellfun (@isempty, regexp (words, '^(-mavx|-mfma|/arch:)')));
    if isa_target && endsWith_ (src, "_avx2.cpp")
      avx2 = ifelse (msvc, {"/arch:AVX2"}, {"-mavx2", "-mfma"});
      assert (isequal (isa, avx2), [what ": AVX2 and FMA flags"]);
    elseif isa_target && endsWith_ (src, "_avx512bw.cpp")
      avx512 = ifelse (msvc, {"/arch:AVX512"}, {"-mavx512f", "-mavx512cd", "-mavx512dq", "-mavx512bw", "-mavx512vl"});
      assert (isequal (isa, avx512), [what ": AVX-512 flags"]);
    else
      assert (isempty (isa), [what ": instruction-set flags where none belong"]);
    end
  end

  % Each MEX file links its own folder's sources with the shared ones, and
  % the objects are those that the compile calls write.
  objects = cellfun (@(c) object_of (c, matlab, platform), num2cell (compiles), "UniformOutput", false);
  sources = {compiles.name};
  % The MEX files of classifier/ link its sources with their own gateway only.
  want.VORAL_classifier = sources(regexp_any (sources, '/(bridge|engine)/|/classifier/(?!VORAL_statistic_gateway)'));
  want.VORAL_statistic = sources(regexp_any (sources, '/(bridge|engine)/|/classifier/(?!VORAL_classifier_gateway)'));
  want.liftfloor = sources(regexp_any (sources, '/(bridge|floorclamp)/|/engine/(cpu_features|log_float)\.cpp$'));
  for k = 1:numel (links)
    what = sprintf ("%s: link %s", label, links(k).name);
    args = links(k).args;
    linked = args(regexp_any (args, '\.(o|obj|cpp)$'));
    mine = objects(ismember (sources, want.(links(k).name)));
    if matlab
      mine{end + 1} = gateways{k};
    end
    assert (isequal (sort (linked), sort (mine)), [what ": linked objects"]);
    [ldflags, linklibs] = link_variables (links(k), matlab, what);
    if matlab
      assert (strcmp (args{find (strcmp (args, "-output")) + 1}, links(k).name), [what ": -output"]);
    end
    if linux
      assert (all (ismember ({"-static-libstdc++", "-Wl,--exclude-libs,ALL"}, strsplit (ldflags, " "))), ...
              [what ": static C++ runtime, archive symbols hidden"]);
      if matlab
        % MATLAB's library list ends in -lstdc++: the static runtime must come first.
        assert (endsWith_ (linklibs, " $LINKLIBS") && ! isempty (strfind (linklibs, "-l:libstdc++.a")), ...
                [what ": LINKLIBS"]);
      else
        assert (numel (strfind (ldflags, "--version-script=")) == 1, [what ": one version script"]);
      end
    elseif strcmp (platform, "win64-mingw")
      check_mingw_runtime (ldflags, linklibs, matlab, what);
    else
      assert (isempty (ldflags) && isempty (linklibs), [what ": no GNU linker flags off Linux and MinGW-w64"]);
    end
    library_text = strjoin ([args, {linklibs}], " ");
    if static
      assert (! isempty (regexp (library_text, '/libopencv_core\.a"?( |$)', "once")) ...
              && isempty (strfind (library_text, "-lopencv_core")), [what ": OpenCV's archive"]);
    else
      name = ifelse (strcmp (platform, "win64-mingw"), "opencv_core4100", "opencv_core");
      if msvc
        % Named by option, or the release library of the folder (not a debug one).
        name = ifelse (any (strcmp (extra, "OpenCVLibName")), "opencv_world4100", "opencv_core4100");
      end
      if any (strcmp (extra, "OpenCVCore"))
        name = "opencv_core460";
      end
      assert (any (strcmp (args, ["-l" name])) && any (strncmp (args, "-L", 2)), ...
              [what ": library -l" name]);
      assert (isempty (strfind (library_text, "libopencv_core.a")), what);
    end
  end
end

% MinGW-w64's runtime linked into the DLL, before the host's own libraries
% (MATLAB: LDFLAGS, which comes first on its link line; Octave: LDFLAGS from
% the environment, before its -loctinterp -loctave): libgcc and libstdc++ by
% the driver's options; winpthread whole, since the runtime that the driver
% adds last needs more of it; no -static, and no -Bstatic left in force,
% under which GNU ld would not find the hosts' import libraries
% (liboctinterp.dll.a); no symbol exported but the gateway, also where the
% host's link exports every symbol.
function check_mingw_runtime (ldflags, linklibs, matlab, what)
  words = strsplit (strtrim (ldflags), " ");
  assert (strcmp (words{1}, "$LDFLAGS") == matlab, [what ": MATLAB's LDFLAGS extended, Octave's replaced"]);
  assert (isempty (linklibs), [what ": the host's library list left as it is"]);
  assert (all (ismember ({"-static-libgcc", "-static-libstdc++"}, words)), [what ": libgcc and libstdc++ linked in"]);
  assert (! any (strcmp (words, "-static")), [what ": -static"]);
  % The linker's own options in their order, -Wl,a,b split into a and b.
  items = {};
  for w = words
    if strncmp (w{1}, "-Wl,", 4)
      items = [items, strsplit(w{1}(5:end), ",")];
    else
      items{end + 1} = w{1};
    end
  end
  at = find (strcmp (items, "-l:libwinpthread.a") | strcmp (items, "-lwinpthread"));
  assert (numel (at) == 1, [what ": winpthread linked once"]);
  whole = find (strcmp (items, "--whole-archive"));
  partial = find (strcmp (items, "--no-whole-archive"));
  assert (any (whole < at) && any (partial > at) && ! any (partial > max (whole(whole < at)) & partial < at), ...
          [what ": winpthread linked whole"]);
  static = find (strcmp (items, "-Bstatic"));
  dynamic = find (strcmp (items, "-Bdynamic"));
  assert (isempty (static) || any (dynamic > max (static)), [what ": -Bstatic left in force"]);
  if strcmp (items{at}, "-lwinpthread")
    assert (any (static < at) && ! any (dynamic > max (static(static < at)) & dynamic < at), ...
            [what ": -lwinpthread would take the import library"]);
  end
  assert (any (strcmp (items, "--exclude-all-symbols")), [what ": symbols exported automatically"]);
end

% Each argument is one that the host's mex documents: an option, a
% NAME=value override of a known variable that extends its default, or a file.
function check_documented_syntax (args, matlab, what)
  k = 1;
  while k <= numel (args)
    a = args{k};
    if any (strcmp (a, {"-outdir", "-output", "-o"}))
      assert (k < numel (args) && ! strncmp (args{k + 1}, "-", 1), [what ": " a " without a value"]);
      assert (matlab != strcmp (a, "-o"), [what ": " a " is not this host's option"]);
      k += 2;
      continue;
    end
    known = any (strcmp (a, {"-c", "-R2018a"})) || ! isempty (regexp (a, '^-[ILl].', "once")) ...
            || ! isempty (regexp (a, '\.(cpp|o|obj|a)$', "once"));
    var = regexp (a, '^([A-Z]+)=(.*)$', "tokens", "once");
    if ! isempty (var)
      assert (matlab, [what ": a variable override given to Octave's mex"]);
      assert (any (strcmp (var{1}, {"CXXFLAGS", "COMPFLAGS", "LDFLAGS", "LINKLIBS"})), [what ": " var{1}]);
      assert (strncmp (var{2}, ["$" var{1} " "], numel (var{1}) + 2) || endsWith_ (var{2}, [" $" var{1}]), ...
              [what ": " var{1} " replaces the default instead of extending it"]);
      known = true;
    end
    assert (known, [what ": undocumented argument " a]);
    k += 1;
  end
end

function flags = compile_flags (call, matlab, msvc, what)
  if matlab
    var = ifelse (msvc, "COMPFLAGS", "CXXFLAGS");
    other = ifelse (msvc, "CXXFLAGS", "COMPFLAGS");
    mine = call.args(strncmp (call.args, [var "="], numel (var) + 1));
    assert (numel (mine) == 1, [what ": one " var " override"]);
    assert (! any (strncmp (call.args, [other "="], numel (other) + 1)), [what ": " other " is not read"]);
    flags = mine{1}(numel (var) + 2:end);
  else
    assert (size (call.env, 1) == 1 && strcmp (call.env{1, 1}, "CXXFLAGS"), [what ": CXXFLAGS"]);
    flags = call.env{1, 2};
  end
end

function [ldflags, linklibs] = link_variables (call, matlab, what)
  ldflags = "";
  linklibs = "";
  if matlab
    ld = call.args(strncmp (call.args, "LDFLAGS=", 8));
    libs = call.args(strncmp (call.args, "LINKLIBS=", 9));
    assert (numel (ld) <= 1 && numel (libs) <= 1, what);
    if ! isempty (ld)
      ldflags = ld{1}(9:end);
    end
    if ! isempty (libs)
      linklibs = libs{1}(10:end);
    end
  elseif ! isempty (call.env)
    assert (size (call.env, 1) == 1 && strcmp (call.env{1, 1}, "LDFLAGS"), what);
    ldflags = call.env{1, 2};
  end
end

function obj = object_of (call, matlab, platform)
  [~, base] = fileparts (call.name);
  if matlab
    ext = ifelse (strncmp (platform, "win64", 5), ".obj", ".o");
    obj = fullfile (call.args{find (strcmp (call.args, "-outdir")) + 1}, [base ext]);
  else
    obj = call.args{find (strcmp (call.args, "-o")) + 1};
    assert (strcmp (obj(end-numel (base)-1:end), [base ".o"]));
  end
end

function raises (fn, id, fragment)
  try
    fn ();
  catch err
    assert (strcmp (err.identifier, id) && ! isempty (strfind (err.message, fragment)), ...
            sprintf ("expected %s '...%s...', got %s '%s'", id, fragment, err.identifier, err.message));
    return;
  end
  error ("no error raised (expected %s)", id);
end

function tf = regexp_any (cells, pattern)
  tf = ! cellfun (@isempty, regexp (cells, pattern, "once"));
end

function tf = endsWith_ (s, suffix)
  tf = numel (s) >= numel (suffix) && strcmp (s(end-numel (suffix)+1:end), suffix);
end

function v = ifelse (c, a, b)
  if c
    v = a;
  else
    v = b;
  end
end
