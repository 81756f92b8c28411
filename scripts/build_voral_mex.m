function calls = build_voral_mex(outdir, varargin)
%BUILD_VORAL_MEX  Compile VORAL_classifier, VORAL_statistic and liftfloor with MATLAB's or Octave's mex.
%
%   build_voral_mex() builds the three MEX files into the current folder.
%   build_voral_mex(OUTDIR) builds them into OUTDIR (created if needed) and
%   copies the functions' help files beside them; addpath(OUTDIR) makes them
%   callable. Options, as name-value pairs:
%
%     'OpenCVCore'     folder into which scripts/build_opencv_core.cmake
%                      installed the self-contained core (headers in
%                      include, archives in lib): the MEX files then need no
%                      OpenCV and no library of the system but the C runtime
%     'OpenCVInclude'  folder holding opencv2/core.hpp (default: searched in
%                      the usual places)
%     'OpenCVLib'      folder holding OpenCV's core library (default: searched)
%     'OpenCVLibName'  the library's name without prefix and extension, as
%                      Windows builds of OpenCV name it: 'opencv_world4100',
%                      'opencv_core4100' (default: the release library found
%                      in 'OpenCVLib'; 'opencv_core' elsewhere)
%     'XsimdInclude'   folder holding xsimd/xsimd.hpp, a release from 8.1 to
%                      14.x (default: searched)
%     'Static'         on Linux, link libopencv_core.a with its symbols hidden
%                      (default true where the archive exists, so that an
%                      OpenCV that the host has loaded cannot clash with it);
%                      false links libopencv_core.so
%     'DryRun'         true: run nothing and return the mex calls instead
%     'Host'           'matlab' or 'octave' (default: the running one)
%     'Platform'       'glnxa64', 'maci64', 'maca64', 'win64-msvc' or
%                      'win64-mingw'; 'linux-arm64' for Octave on 64-bit Arm
%                      Linux (default: the running one, and on Windows the
%                      compiler that mex is set up with)
%
%   CALLS = build_voral_mex(..., 'DryRun', true) returns a struct array, one
%   element a mex call in the order they would run, with fields
%     step    'compile' (one source file) or 'link' (one MEX file)
%     name    the source file compiled, or the MEX file's name
%     args    the arguments of that call: mex(args{:})
%     env     N-by-2 cell of environment variables set around the call
%             (Octave's mex reads its flags from the environment)
%     dir     the folder the call runs in ('' for the current one): Octave's
%             links run in OUTDIR and name their output without a folder,
%             since Octave's mex does not quote the output's path
%   A dry run accepts the folders it is given without looking into them.
%   A folder (OUTDIR and the folder options) that begins with ~, alone or
%   followed by / or \, is taken in the home folder: HOME, or on Windows
%   USERPROFILE where HOME is not set.
%
%   Every source file is compiled by its own call, with the flags for its
%   instruction set (a file named *_<target>.cpp gets the flags of that
%   target of engine/simd_targets.h, where the platform has the target),
%   and the objects are then linked; under MATLAB the link call compiles the
%   gateway, so that mex links with its C++ configuration. C++17, and no
%   contraction of floating-point operations with any compiler.
%
%   Needs a C++17 compiler that mex is set up with, OpenCV's core module and
%   the xsimd headers. Which OpenCV is taken: 'OpenCVCore' if given, else the
%   folders given by 'OpenCVInclude' and 'OpenCVLib', else the system's
%   (Linux: libopencv_core.a, else libopencv_core.so; macOS: /usr/local,
%   /opt/homebrew, /opt/local in the order that suits the platform). With a
%   static archive of one's own, only the libraries that its CMake config
%   (lib/cmake/opencv4/OpenCVModules.cmake beside it) names are added, a
%   shared one that it names by its path as -L<folder> -l<name>; with
%   the system's archive on Linux, the libraries that distributions build it
%   against. Under MATLAB on Linux the system's OpenCV gives MEX files that
%   need the distribution's libstdc++ symbol versions (GLIBCXX_, CXXABI_),
%   which MATLAB's own older libstdc++ may lack, so that it refuses to load
%   them (a warning says why and what to do). On Windows, an OpenCV DLL must be on PATH when the functions are
%   called; the self-contained core has none. With MinGW-w64 its runtime
%   (libstdc++, libgcc, winpthread) is linked into the MEX files.

  if nargin < 1 || isempty(outdir)
    outdir = pwd;
  end
  outdir = expandHome(outdir);
  if isempty(regexp(outdir, '^([A-Za-z]:[\\/]|[\\/])', 'once'))
    % The links may run in another folder: every path absolute.
    outdir = fullfile(pwd, outdir);
  end
  opts = parseOptions(varargin);
  root = fileparts(fileparts(mfilename('fullpath')));
  tc = toolchain(opts.Host, opts.Platform);
  tc.targets = simdTargets(root, tc);

  inc = findOpenCVInclude(opts, tc);
  lib = findOpenCVLibrary(opts, tc);
  targets = targetSources(root);
  xsimdArgs = findXsimd(opts, tc, [targets{:, 2}]);

  includeArgs = [{['-I' root], ['-I' inc]}, xsimdArgs];
  objroot = fullfile(outdir, 'voral_objects');
  calls = struct('step', {}, 'name', {}, 'args', {}, 'env', {}, 'dir', {});
  objectOf = struct('source', {}, 'object', {});

  % Under MATLAB the gateway is compiled by the link call: a C++ source there
  % makes mex link with its C++ configuration.
  inLink = @(src) tc.isMatlab && endsWith_(src, '_gateway.cpp');
  for t = 1:size(targets, 1)
    for s = 1:numel(targets{t, 2})
      src = targets{t, 2}{s};
      if any(strcmp(src, {objectOf.source})) || inLink(src)
        continue;
      end
      [folder, base] = fileparts(src);
      [~, folderName] = fileparts(folder);
      objdir = fullfile(objroot, folderName);
      objectOf(end + 1) = struct('source', src, 'object', fullfile(objdir, [base tc.objext])); %#ok<AGROW>
      calls(end + 1) = compileCall(tc, src, objdir, objectOf(end).object, includeArgs); %#ok<AGROW>
    end
  end
  for t = 1:size(targets, 1)
    inputs = targets{t, 2};
    for s = 1:numel(inputs)
      if ~inLink(inputs{s})
        inputs{s} = objectOf(strcmp(inputs{s}, {objectOf.source})).object;
      end
    end
    calls(end + 1) = linkCall(tc, targets{t, 1}, outdir, inputs, lib, root, includeArgs); %#ok<AGROW>
  end

  if opts.DryRun
    return;
  end
  if ~exist(outdir, 'dir')
    mkdir(outdir);
  end
  for k = 1:numel(calls)
    if strcmp(calls(k).step, 'compile')
      objdir = fileparts(objectOf(strcmp(calls(k).name, {objectOf.source})).object);
      if ~exist(objdir, 'dir')
        mkdir(objdir);
      end
    end
    if strcmp(calls(k).step, 'link')
      calls(k).args = writtenObjects(calls(k).args, tc.objext);
    end
    fprintf('%s %s\n', calls(k).step, calls(k).name);
    runMex(calls(k));
  end
  for folder = {'classifier', 'floorclamp'}
    helpFiles = dir(fullfile(root, folder{1}, '*.m'));
    for h = 1:numel(helpFiles)
      copyfile(fullfile(root, folder{1}, helpFiles(h).name), fullfile(outdir, helpFiles(h).name));
    end
  end
  if exist('OCTAVE_VERSION', 'builtin')
    confirm_recursive_rmdir(false, 'local');
  end
  rmdir(objroot, 's');
  fprintf('built into %s\n', outdir);
  if nargout == 0
    clear calls;
  end
end

function opts = parseOptions(args)
  opts = struct('OpenCVCore', '', 'OpenCVInclude', '', 'OpenCVLib', '', 'OpenCVLibName', '', ...
                'XsimdInclude', '', 'Static', true, 'DryRun', false, 'Host', '', 'Platform', '');
  if mod(numel(args), 2) ~= 0
    error('build_voral_mex:options', 'options come as name-value pairs');
  end
  for k = 1:2:numel(args)
    if ~ischar(args{k}) || ~isfield(opts, args{k})
      error('build_voral_mex:options', 'unknown option ''%s''', num2str(args{k}));
    end
    opts.(args{k}) = args{k + 1};
  end
  if isempty(opts.Host)
    if exist('OCTAVE_VERSION', 'builtin')
      opts.Host = 'octave';
    else
      opts.Host = 'matlab';
    end
  end
  opts.Host = lower(opts.Host);
  if ~any(strcmp(opts.Host, {'matlab', 'octave'}))
    error('build_voral_mex:options', 'Host must be ''matlab'' or ''octave''');
  end
  if isempty(opts.Platform)
    opts.Platform = runningPlatform();
  end
  for name = {'OpenCVCore', 'OpenCVInclude', 'OpenCVLib', 'XsimdInclude'}
    opts.(name{1}) = expandHome(opts.(name{1}));
  end
  % The self-contained core is the headers and archives of one folder.
  if ~isempty(opts.OpenCVCore)
    if ~isempty(opts.OpenCVInclude) || ~isempty(opts.OpenCVLib)
      error('build_voral_mex:options', ...
            '''OpenCVCore'' names the headers and the library: give it without ''OpenCVInclude'' and ''OpenCVLib''');
    end
    if ~opts.DryRun && ~exist(fullfile(opts.OpenCVCore, 'include', 'opencv2', 'core.hpp'), 'file')
      error('build_voral_mex:opencv', ...
            'no core installed in ''%s'' (cmake -DPREFIX=<folder> -P scripts/build_opencv_core.cmake installs one)', ...
            opts.OpenCVCore);
    end
    opts.OpenCVInclude = fullfile(opts.OpenCVCore, 'include');
    opts.OpenCVLib = fullfile(opts.OpenCVCore, 'lib');
    opts.Static = true;
  end
end

% A folder with a leading ~ (alone, or followed by / or \) in the home
% folder: neither the shell that mex starts nor the compiler expands it
% inside -I~/..., and MATLAB's and Octave's file functions do not all do.
function folder = expandHome(folder)
  if ~ischar(folder) || isempty(regexp(folder, '^~([\\/]|$)', 'once'))
    return;
  end
  home = getenv('HOME');
  if isempty(home)
    home = getenv('USERPROFILE');
  end
  if isempty(home)
    error('build_voral_mex:home', ...
          'cannot expand ''%s'': neither HOME nor USERPROFILE is set; give the folder in full', folder);
  end
  if numel(folder) > 1
    % One separator between the home folder and the rest.
    home = regexprep(home, '[\\/]+$', '');
  end
  folder = [home folder(2:end)];
end

% The platform this session builds for.
function platform = runningPlatform()
  if exist('OCTAVE_VERSION', 'builtin')
    arch = computer();
    if ~isempty(strfind(arch, 'mingw')) || ~isempty(strfind(arch, 'windows'))
      platform = 'win64-mingw';
    elseif ~isempty(strfind(arch, 'apple'))
      if strncmp(arch, 'x86_64', 6)
        platform = 'maci64';
      else
        platform = 'maca64';
      end
    elseif strncmp(arch, 'x86_64', 6)
      platform = 'glnxa64';
    else
      platform = 'linux-arm64';
    end
    return;
  end
  platform = computer('arch');
  if strcmp(platform, 'win64')
    cc = mex.getCompilerConfigurations('C++', 'Selected');
    if ~isempty(cc) && ~isempty(strfind(lower(cc.ShortName), 'mingw'))
      platform = 'win64-mingw';
    else
      platform = 'win64-msvc';
    end
  end
end

% How the host's mex is driven on the platform.
function tc = toolchain(host, platform)
  known = {'glnxa64', 'maci64', 'maca64', 'win64-msvc', 'win64-mingw', 'linux-arm64'};
  if ~any(strcmp(platform, known))
    error('build_voral_mex:platform', 'unknown platform ''%s''', platform);
  end
  if strcmp(host, 'octave') && strcmp(platform, 'win64-msvc')
    error('build_voral_mex:platform', 'Octave''s mex builds with MinGW-w64 on Windows: use ''win64-mingw''');
  end
  if strcmp(host, 'matlab') && strcmp(platform, 'linux-arm64')
    error('build_voral_mex:platform', 'MATLAB has no release for 64-bit Arm Linux');
  end
  tc.host = host;
  tc.platform = platform;
  tc.isMatlab = strcmp(host, 'matlab');
  tc.linux = any(strcmp(platform, {'glnxa64', 'linux-arm64'}));
  tc.windows = strncmp(platform, 'win64', 5);
  tc.msvc = strcmp(platform, 'win64-msvc');
  if any(strcmp(platform, {'maca64', 'linux-arm64'}))
    tc.arch = 'aarch64';
  else
    tc.arch = 'x86_64';
  end
  tc.mingw = strcmp(platform, 'win64-mingw');
  if tc.msvc
    tc.flagVar = 'COMPFLAGS';
    % Visual Studio 2022 from 17.10 compiles std::mutex's constructor as
    % constexpr, and that code crashes against the older msvcp140.dll that
    % MATLAB loads; the define keeps the constructor that such a DLL has.
    tc.flags = '/std:c++17 /fp:precise /D_DISABLE_CONSTEXPR_MUTEX_CONSTRUCTOR';
    tc.matlabFlags = tc.flags;
  else
    tc.flagVar = 'CXXFLAGS';
    % C++17 under the name that GCC 6 (the MinGW-w64 add-on's GCC 6.3) knows
    % as well, so that such a compiler reaches the sources' own message on
    % what they need instead of stopping at an unknown -std=c++17.
    tc.flags = '-std=c++1z -ffp-contract=off -fno-fast-math';
    if ~any(strcmp(platform, {'maci64', 'maca64'}))
      % The kernels pass wide vectors only between inlined functions of one file.
      tc.flags = [tc.flags ' -Wno-psabi'];
    end
    % MATLAB's mex exports only the gateway and its version record by its own
    % map, and compiles that record with these flags: no hidden visibility.
    tc.matlabFlags = tc.flags;
    % Octave's flags from the environment replace its defaults, -O2 included.
    tc.flags = ['-O2 ' tc.flags ' -fvisibility=hidden -fvisibility-inlines-hidden'];
  end
  if tc.isMatlab && tc.windows
    tc.objext = '.obj';
  else
    tc.objext = '.o';
  end
end

% The instruction-set targets of engine/simd_targets.h that the platform
% builds, with the flags of its compiler: those of its architecture, less
% those that MinGW-w64 must not build (GCC spills AVX registers to misaligned
% stack slots on Win64, GCC bug 54412: their files compile empty there).
function targets = simdTargets(root, tc)
  text = fileread(fullfile(root, 'engine', 'simd_targets.h'));
  entries = regexp(text, ['X\(ctx, *([a-z0-9_]+), *([a-z0-9_]+), *"([^"]*)", *"([^"]*)", ' ...
                          '*"([^"]*)", *(yes|no)\)'], 'tokens');
  if isempty(entries)
    error('build_voral_mex:targets', 'no instruction-set target read from engine/simd_targets.h');
  end
  targets = struct('name', {}, 'flags', {});
  for k = 1:numel(entries)
    e = entries{k};
    if ~strcmp(e{2}, tc.arch) || (tc.mingw && strcmp(e{6}, 'no'))
      continue;
    end
    if tc.msvc
      flags = e{4};
    else
      flags = e{3};
    end
    targets(end + 1) = struct('name', e{1}, 'flags', flags); %#ok<AGROW>
  end
end

% Each MEX file's sources, by folder: its own folder with its gateway, the
% shared folders, and the shared logarithm where it exists.
function targets = targetSources(root)
  bridge = sourcesIn(root, 'bridge');
  floorExtra = {};
  for shared = {'cpu_features.cpp', 'log_float.cpp'}
    file = fullfile(root, 'engine', shared{1});
    if exist(file, 'file')
      floorExtra{end + 1} = file; %#ok<AGROW>
    end
  end
  % The MEX files of classifier/ share its sources but for the gateways.
  classifier = sourcesIn(root, 'classifier');
  gateway = ~cellfun(@isempty, regexp(classifier, '_gateway\.cpp$', 'once'));
  shared = [classifier(~gateway), bridge, sourcesIn(root, 'engine')];
  targets = {
    'VORAL_classifier', [{fullfile(root, 'classifier', 'VORAL_classifier_gateway.cpp')}, shared]
    'VORAL_statistic', [{fullfile(root, 'classifier', 'VORAL_statistic_gateway.cpp')}, shared]
    'liftfloor', [sourcesIn(root, 'floorclamp'), bridge, floorExtra]
  };
end

function files = sourcesIn(root, folder)
  listing = dir(fullfile(root, folder, '*.cpp'));
  names = sort({listing.name});
  files = cell(1, numel(names));
  for k = 1:numel(names)
    files{k} = fullfile(root, folder, names{k});
  end
end

function call = compileCall(tc, src, objdir, object, includeArgs)
  flags = tc.flags;
  if tc.isMatlab
    flags = tc.matlabFlags;
  end
  for k = 1:numel(tc.targets)
    if endsWith_(src, ['_' tc.targets(k).name '.cpp']) && ~isempty(tc.targets(k).flags)
      flags = [flags ' ' tc.targets(k).flags];
    end
  end
  env = cell(0, 2);
  if tc.isMatlab
    args = [{'-R2018a', '-c', '-outdir', objdir, [tc.flagVar '=$' tc.flagVar ' ' flags]}, ...
            includeArgs, {src}];
  else
    env = {'CXXFLAGS', flags};
    args = [{'-c'}, includeArgs, {src, '-o', object}];
  end
  call = struct('step', 'compile', 'name', src, 'args', {args}, 'env', {env}, 'dir', '');
end

% The link call of one MEX file; INPUTS are its objects, and under MATLAB its
% gateway's source.
function call = linkCall(tc, name, outdir, inputs, lib, root, includeArgs)
  env = cell(0, 2);
  folder = '';
  ldflags = '';
  linklibs = '';
  libArgs = {};
  if tc.linux
    % The C++ runtime is linked in (the host may ship an older one), and the
    % symbols of every archive stay out of the export table.
    ldflags = '-static-libstdc++ -Wl,--exclude-libs,ALL';
  elseif tc.mingw
    ldflags = mingwRuntimeFlags();
  end
  if lib.static && ~tc.windows
    libArgs = [{lib.archive}, lib.deps];
  else
    libArgs = [{['-L' lib.dir], ['-l' lib.name]}, lib.deps];
  end
  if tc.isMatlab
    args = [{'-R2018a', '-outdir', outdir, '-output', name, ...
             [tc.flagVar '=$' tc.flagVar ' ' tc.matlabFlags]}, includeArgs];
    if tc.mingw
      args = [args, {['LDFLAGS=$LDFLAGS ' ldflags]}];
    end
    if tc.linux
      % MATLAB's mex links its own version script, which exports only the
      % gateway; its library list ends in -lstdc++, which would bring in the
      % shared C++ runtime unless the static one comes first.
      if lib.static
        linklibs = strjoin(cellfun(@quoteIfSpaced, [{lib.archive}, lib.deps], 'UniformOutput', false), ' ');
        linklibs = [linklibs ' -l:libstdc++.a $LINKLIBS'];
        libArgs = {};
      else
        linklibs = '-l:libstdc++.a $LINKLIBS';
      end
      args = [args, {['LDFLAGS=$LDFLAGS ' ldflags], ['LINKLIBS=' linklibs]}];
    end
    args = [args, inputs, libArgs];
  else
    if tc.linux
      ldflags = [ldflags ' -Wl,--version-script=' quoteIfSpaced(fullfile(root, 'cmake', 'mex_exports.map'))];
      env = {'LDFLAGS', ldflags};
    elseif tc.mingw
      env = {'LDFLAGS', ldflags};
    end
    args = [{'-o', [name '.mex']}, inputs, libArgs];
    folder = outdir;
  end
  call = struct('step', 'link', 'name', name, 'args', {args}, 'env', {env}, 'dir', folder);
end

% MinGW-w64's runtime linked into the DLL (libstdc++, libgcc, winpthread:
% the posix thread model of the MATLAB add-on and of MSYS2), so that it
% needs none of their DLLs on PATH. Not -static: the hosts name their API's
% import libraries after these flags (Octave's liboctinterp.dll.a), which
% GNU ld misses under -Bstatic, where -lNAME is libNAME.a or NAME.lib only.
% winpthread whole: libstdc++ and libgcc, which the driver adds last, need
% more of it than the objects do, and the driver's own -lpthread after them
% would import the rest from libwinpthread-1.dll. No symbol exported
% automatically (Octave's link asks for all of them, winpthread's included):
% the gateway's dllexport, or MATLAB's .def file, exports mexFunction.
function flags = mingwRuntimeFlags()
  flags = ['-static-libgcc -static-libstdc++ -Wl,--whole-archive -l:libwinpthread.a ' ...
           '-Wl,--no-whole-archive -Wl,--exclude-all-symbols'];
end

% The objects as mex wrote them: where an object has another extension than
% expected (a compiler configuration of its own), the file that exists.
function args = writtenObjects(args, objext)
  for k = 1:numel(args)
    if endsWith_(args{k}, objext) && ~exist(args{k}, 'file')
      [folder, base] = fileparts(args{k});
      found = dir(fullfile(folder, [base '.*']));
      if numel(found) == 1
        args{k} = fullfile(folder, found(1).name);
      end
    end
  end
end

function runMex(call)
  saved = cell(size(call.env, 1), 1);
  for k = 1:size(call.env, 1)
    saved{k} = getenv(call.env{k, 1});
    setenv(call.env{k, 1}, call.env{k, 2});
  end
  restore = onCleanup(@() restoreEnv(call.env(:, 1), saved));
  if ~isempty(call.dir)
    here = pwd;
    back = onCleanup(@() cd(here));
    cd(call.dir);
  end
  mex(call.args{:});
  clear restore back;
end

function restoreEnv(names, values)
  for k = 1:numel(names)
    setenv(names{k}, values{k});
  end
end

function inc = findOpenCVInclude(opts, tc)
  inc = opts.OpenCVInclude;
  if ~isempty(inc) && (opts.DryRun || exist(fullfile(inc, 'opencv2', 'core.hpp'), 'file'))
    return;
  end
  searched = {inc};
  if isempty(inc)
    searched = candidateRoots(tc, 'include', {'opencv4', ''});
    inc = firstExisting(searched, {fullfile('opencv2', 'core.hpp')});
  end
  if isempty(inc) || ~exist(fullfile(inc, 'opencv2', 'core.hpp'), 'file')
    error('build_voral_mex:opencv', ...
          ['OpenCV core headers not found in %s; pass ''OpenCVCore'' (the self-contained core) or ' ...
           '''OpenCVInclude'', the folder holding opencv2/core.hpp'], strjoin(searched, ', '));
  end
end

% OpenCV's core library: the folder, and how it is linked.
function lib = findOpenCVLibrary(opts, tc)
  lib = struct('dir', opts.OpenCVLib, 'name', opts.OpenCVLibName, 'static', false, ...
               'archive', '', 'deps', {{}});
  if tc.windows
    patterns = {'opencv_world*.lib', 'opencv_core*.lib'};
    if ~tc.msvc
      patterns = {'libopencv_world*.dll.a', 'libopencv_core*.dll.a', 'libopencv_core*.a'};
    end
    if isempty(lib.dir)
      error('build_voral_mex:opencv', ...
            'pass ''OpenCVLib'', the folder of OpenCV''s core library (e.g. ...\\x64\\vc16\\lib)');
    end
    if isempty(lib.name)
      lib.name = releaseLibrary(lib.dir, patterns);
    end
    if isempty(lib.name)
      error('build_voral_mex:opencv', ...
            'no OpenCV library in ''%s''; pass ''OpenCVLibName'', e.g. ''opencv_world4100''', lib.dir);
    end
    lib.deps = archiveNeeds(lib.dir, tc);
    return;
  end
  if isempty(lib.name)
    lib.name = 'opencv_core';
  end
  dirs = candidateRoots(tc, 'lib', {''});
  if ~isempty(lib.dir)
    dirs = {lib.dir};
  end
  archiveName = ['lib' lib.name '.a'];
  systemDirs = candidateRoots(tc, 'lib', {''});
  % The self-contained core is static on every platform.
  if (tc.linux && opts.Static) || ~isempty(opts.OpenCVCore)
    archiveDir = firstExisting(dirs, {archiveName});
    if isempty(archiveDir) && ~isempty(opts.OpenCVCore) && opts.DryRun
      archiveDir = lib.dir;
    end
    if ~isempty(archiveDir)
      lib.dir = archiveDir;
      lib.static = true;
      lib.archive = fullfile(archiveDir, archiveName);
      if isempty(opts.OpenCVLib) || any(strcmp(archiveDir, systemDirs))
        % What distributions build their archive against; each is linked
        % when present.
        for dep = {'tbb', 'GLX', 'lapack', 'blas', 'z', 'dl', 'pthread'}
          if ~isempty(firstExisting([dirs, systemDirs], {['lib' dep{1} '.so']}))
            lib.deps{end + 1} = ['-l' dep{1}];
          end
        end
        warnSystemOpenCV(tc, lib.archive);
      else
        lib.deps = archiveNeeds(archiveDir, tc);
      end
      return;
    end
  end
  if ~isempty(lib.dir) && opts.DryRun
    return;
  end
  found = firstExisting(dirs, {['lib' lib.name '.so'], ['lib' lib.name '.dylib'], archiveName});
  if isempty(found)
    error('build_voral_mex:opencv', ...
          'lib%s not found; pass ''OpenCVLib'', the folder that holds it', lib.name);
  end
  lib.dir = found;
  if any(strcmp(found, systemDirs))
    warnSystemOpenCV(tc, fullfile(found, ['lib' lib.name '.so']));
  end
end

% Under MATLAB on Linux: the system's OpenCV is built with TBB and OpenGL,
% and it and their libraries need the symbol versions of the C++ runtime of
% the distribution's GCC, which the older libstdc++ that MATLAB loads from
% its own folder may lack.
function warnSystemOpenCV(tc, file)
  if ~tc.isMatlab || ~strcmp(tc.platform, 'glnxa64')
    return;
  end
  runtime = fullfile(firstExisting({'/usr/lib/x86_64-linux-gnu', '/usr/lib64'}, {'libstdc++.so.6'}), ...
                     'libstdc++.so.6');
  if strcmp(runtime, 'libstdc++.so.6')
    runtime = '/usr/lib/x86_64-linux-gnu/libstdc++.so.6';
  end
  warning('build_voral_mex:systemOpenCV', ...
          ['Linking the system''s OpenCV (%s): the MEX files will load it or the system''s ' ...
           'libtbb.so.12 and libGLX.so.0, which need the libstdc++ symbol versions of the ' ...
           'distribution''s GCC (Debian 12, GCC 12: up to GLIBCXX_3.4.30 and CXXABI_1.3.13; ' ...
           'Ubuntu 24.04 and Debian 13, GCC 13 and 14: up to GLIBCXX_3.4.33 and CXXABI_1.3.15). ' ...
           'MATLAB loads its own libstdc++ and refuses the MEX files ("Invalid MEX-file ... ' ...
           'version ... not found") where that lacks one of them; ' ...
           '"strings <matlabroot>/sys/os/glnxa64/libstdc++.so.6 | grep -E ''^(GLIBCXX|CXXABI)_''" ' ...
           'lists the versions it has. ' ...
           'Remedies: build the self-contained core, ' ...
           '"cmake -DPREFIX=$HOME/opencv-core -P scripts/build_opencv_core.cmake", and pass ' ...
           '''OpenCVCore'', ''~/opencv-core''; or, as a quick fix, start MATLAB with the system''s ' ...
           'C++ runtime preloaded: "LD_PRELOAD=%s matlab".'], file, runtime);
end

% The libraries that a static OpenCV core of one's own needs, as its CMake
% config records them: its bundled third-party archives (beside it), files
% named by their path (as libraryFile links them), and system libraries by
% name. None without a config.
function deps = archiveNeeds(libdir, tc)
  deps = {};
  record = fullfile(libdir, 'cmake', 'opencv4', 'OpenCVModules.cmake');
  if ~exist(record, 'file')
    return;
  end
  tok = regexp(fileread(record), ...
               'set_target_properties\(opencv_core PROPERTIES[^)]*?INTERFACE_LINK_LIBRARIES "([^"]*)"', ...
               'tokens', 'once');
  if isempty(tok)
    return;
  end
  items = strsplit(tok{1}, ';');
  for k = 1:numel(items)
    item = regexprep(items{k}, '^\\?\$<LINK_ONLY:(.*)>$', '$1');
    if isempty(item) || ~isempty(strfind(item, '$<')) || ~isempty(strfind(item, '::'))
      continue;
    end
    if any(item == '/') || any(item == '\')
      deps = [deps, libraryFile(item, tc)]; %#ok<AGROW>
    elseif ~isempty(firstExisting({libdir}, {['lib' item '.a'], [item '.lib']}))
      if tc.windows
        deps{end + 1} = ['-l' item]; %#ok<AGROW>
      else
        deps{end + 1} = fullfile(libdir, ['lib' item '.a']); %#ok<AGROW>
      end
    else
      deps{end + 1} = ['-l' item]; %#ok<AGROW>
    end
  end
end

% A library that a config names by its path, as the link takes it. Octave's
% mkoctfile takes no shared library as a file ("unrecognized argument"), and
% OpenCV's config names the system's zlib by its path where the build uses
% it (/usr/lib/x86_64-linux-gnu/libz.so): a shared library is linked as
% -L<folder> -l<name> (libNAME.so; libNAME.dylib or macOS's libNAME.tbd
% stubs), and on Linux a versioned or unprefixed one by its file name,
% -L<folder> -l:<file> (libz.so.1). A static archive (.a) stays a path,
% which both hosts' mex take. On Windows every library, import (.lib,
% .dll.a) or static, is -L<folder> -l<name>, as the hosts' mex take them.
function args = libraryFile(item, tc)
  slash = find(item == '/' | item == '\', 1, 'last');
  folder = item(1:slash - 1);
  file = item(slash + 1:end);
  if isempty(folder)
    folder = item(1:slash);
  end
  args = {item};
  if tc.windows
    stem = regexprep(regexprep(file, '(\.dll\.a|\.[^.]*)$', ''), '^lib', '');
    args = {['-L' folder], ['-l' stem]};
  elseif tc.linux
    name = regexp(file, '^lib(.+)\.so$', 'tokens', 'once');
    if ~isempty(name)
      args = {['-L' folder], ['-l' name{1}]};
    elseif ~isempty(regexp(file, '\.so(\.\d+)*$', 'once'))
      args = {['-L' folder], ['-l:' file]};
    end
  else
    name = regexp(file, '^lib(.+)\.(dylib|tbd)$', 'tokens', 'once');
    if ~isempty(name)
      args = {['-L' folder], ['-l' name{1}]};
    end
  end
end

% The name of the release (not debug) library in a folder: opencv_core4100
% from opencv_core4100.lib, not opencv_core4100d.lib.
function name = releaseLibrary(folder, patterns)
  name = '';
  for p = 1:numel(patterns)
    listing = dir(fullfile(folder, patterns{p}));
    files = sort({listing.name});
    for f = 1:numel(files)
      stem = regexprep(files{f}, '(\.dll)?\.(lib|a)$', '');
      stem = regexprep(stem, '^lib', '');
      if isempty(regexp(stem, '\dd$', 'once'))
        name = stem;
        return;
      end
    end
  end
end

% The xsimd include argument: none where the headers are in a folder the
% compiler searches anyway.
function args = findXsimd(opts, tc, sources)
  args = {};
  if ~isempty(opts.XsimdInclude)
    if ~opts.DryRun
      checkXsimdVersion(opts.XsimdInclude);
    end
    args = {['-I' opts.XsimdInclude]};
    return;
  end
  found = firstExisting(candidateRoots(tc, 'include', {''}), {fullfile('xsimd', 'xsimd.hpp')});
  if ~isempty(found)
    checkXsimdVersion(found);
    if ~strcmp(found, '/usr/include')
      args = {['-I' found]};
    end
    return;
  end
  for k = 1:numel(sources)
    if ~isempty(regexp(fileread(sources{k}), '#\s*include\s*[<"]xsimd/', 'once'))
      error('build_voral_mex:xsimd', ...
            'xsimd headers not found; pass ''XsimdInclude'', the folder holding xsimd/xsimd.hpp');
    end
  end
end

% Stops unless the xsimd in a folder is a release that the kernels are
% written for: 8.1 to 14.x, read from xsimd/config/xsimd_config.hpp.
function checkXsimdVersion(folder)
  where = ['take a release from https://github.com/xtensor-stack/xsimd/releases (its include ' ...
           'folder) or a package (Debian and Ubuntu: libxsimd-dev; Homebrew, vcpkg, ' ...
           'conda-forge: xsimd) and pass its folder as ''XsimdInclude'''];
  config = fullfile(folder, 'xsimd', 'config', 'xsimd_config.hpp');
  text = '';
  if exist(config, 'file')
    text = fileread(config);
  end
  major = regexp(text, '#define\s+XSIMD_VERSION_MAJOR\s+(\d+)', 'tokens', 'once');
  minor = regexp(text, '#define\s+XSIMD_VERSION_MINOR\s+(\d+)', 'tokens', 'once');
  if isempty(major) || isempty(minor)
    error('build_voral_mex:xsimdVersion', ...
          'no xsimd version in %s; the supported releases are 8.1 to 14.x: %s', config, where);
  end
  v = [str2double(major{1}), str2double(minor{1})];
  if v(1) < 8 || (v(1) == 8 && v(2) < 1) || v(1) > 14
    error('build_voral_mex:xsimdVersion', ...
          'xsimd %d.%d in %s is outside the supported releases 8.1 to 14.x: %s', ...
          v(1), v(2), folder, where);
  end
end

% The usual places of headers ('include') or libraries ('lib') on a platform.
function dirs = candidateRoots(tc, kind, suffixes)
  if tc.linux
    multiarch = 'x86_64-linux-gnu';
    if strcmp(tc.platform, 'linux-arm64')
      multiarch = 'aarch64-linux-gnu';
    end
    if strcmp(kind, 'include')
      prefixes = {'/usr/include', '/usr/local/include'};
    else
      prefixes = {['/usr/lib/' multiarch], '/usr/lib64', '/usr/lib', '/usr/local/lib'};
    end
  elseif strcmp(tc.platform, 'maci64')
    % An Intel MATLAB, also under Rosetta on Apple silicon: the Intel
    % Homebrew's x86-64 libraries before the arm64 ones of /opt/homebrew.
    prefixes = {['/usr/local/' kind], ['/opt/homebrew/' kind], ['/opt/local/' kind]};
  elseif ~tc.windows
    prefixes = {['/opt/homebrew/' kind], ['/usr/local/' kind], ['/opt/local/' kind]};
  else
    prefixes = {};
  end
  dirs = {};
  for p = 1:numel(prefixes)
    for s = 1:numel(suffixes)
      if isempty(suffixes{s})
        dirs{end + 1} = prefixes{p}; %#ok<AGROW>
      else
        dirs{end + 1} = [prefixes{p} '/' suffixes{s}]; %#ok<AGROW>
      end
    end
  end
end

function found = firstExisting(candidates, files)
  found = '';
  for k = 1:numel(candidates)
    for f = 1:numel(files)
      if exist(fullfile(candidates{k}, files{f}), 'file')
        found = candidates{k};
        return;
      end
    end
  end
end

% A path inside a variable's value (LDFLAGS, LINKLIBS), which the host pastes
% into a command line: quoted where it holds a space, in double quotes, which
% the shells of Linux and macOS and Windows' command interpreter all read.
% Paths given as arguments of their own need none: each host's mex takes an
% argument as one word.
function s = quoteIfSpaced(s)
  if any(s == ' ')
    s = ['"' s '"'];
  end
end

function tf = endsWith_(s, suffix)
  tf = numel(s) >= numel(suffix) && strcmp(s(end - numel(suffix) + 1:end), suffix);
end
