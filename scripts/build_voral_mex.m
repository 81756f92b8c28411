function build_voral_mex(outdir, varargin)
%BUILD_VORAL_MEX  Compile VORAL_classifier and liftfloor with MATLAB's or Octave's mex.
%
%   build_voral_mex() builds both MEX files into the current folder.
%   build_voral_mex(OUTDIR) builds them into OUTDIR (created if needed) and
%   copies their help files beside them; addpath(OUTDIR) makes them callable.
%   build_voral_mex(OUTDIR, 'OpenCVInclude', DIR, 'OpenCVLib', DIR) names the
%   folder that holds opencv2/core.hpp and the folder that holds
%   libopencv_core; by default the usual places are searched.
%   build_voral_mex(..., 'Static', false) links libopencv_core.so instead of
%   the static archive (the default where the archive exists: it keeps the
%   MEX files independent of any OpenCV that the host has loaded).
%
%   Needs a C++17 compiler that mex is set up with, and OpenCV's core module
%   (Debian/Ubuntu: libopencv-core-dev).

  if nargin < 1 || isempty(outdir)
    outdir = pwd;
  end
  opts = struct('OpenCVInclude', '', 'OpenCVLib', '', 'Static', true);
  for k = 1:2:numel(varargin)
    opts.(varargin{k}) = varargin{k + 1};
  end
  root = fileparts(fileparts(mfilename('fullpath')));
  if ~exist(outdir, 'dir')
    mkdir(outdir);
  end

  inc = opts.OpenCVInclude;
  if isempty(inc)
    inc = firstExisting({'/usr/include/opencv4', '/usr/local/include/opencv4', ...
                         '/opt/homebrew/include/opencv4', '/opt/local/include/opencv4', ...
                         '/usr/include', '/usr/local/include'}, fullfile('opencv2', 'core.hpp'));
  end
  if isempty(inc) || ~exist(fullfile(inc, 'opencv2', 'core.hpp'), 'file')
    error('build_voral_mex:opencv', ...
          'OpenCV core headers not found; pass ''OpenCVInclude'', the folder holding opencv2/core.hpp');
  end
  libdir = opts.OpenCVLib;
  libdirs = {'/usr/lib/x86_64-linux-gnu', '/usr/lib/aarch64-linux-gnu', '/usr/lib64', ...
             '/usr/lib', '/usr/local/lib', '/opt/homebrew/lib', '/opt/local/lib'};
  if isempty(libdir)
    libdir = firstExisting(libdirs, 'libopencv_core.a');
    if isempty(libdir) || ~opts.Static
      libdir = firstExisting(libdirs, 'libopencv_core.so', 'libopencv_core.dylib');
    end
  end
  if isempty(libdir)
    error('build_voral_mex:opencv', ...
          'libopencv_core not found; pass ''OpenCVLib'', the folder that holds it');
  end

  archive = fullfile(libdir, 'libopencv_core.a');
  linkArgs = {};
  if opts.Static && exist(archive, 'file') && isunix && ~ismac
    % The archive's own dependencies, and its symbols kept out of the export table.
    linkArgs = {archive, '-Wl,--exclude-libs,ALL'};
    for dep = {'tbb', 'GLX', 'lapack', 'blas', 'z', 'dl', 'pthread'}
      if ~isempty(firstExisting(libdirs, ['lib' dep{1} '.so']))
        linkArgs{end + 1} = ['-l' dep{1}];
      end
    end
  else
    linkArgs = {['-L' libdir], '-lopencv_core'};
  end
  if isunix && ~ismac
    linkArgs{end + 1} = ['-Wl,--version-script=' fullfile(root, 'cmake', 'mex_exports.map')];
  end

  bridge = {fullfile(root, 'bridge', 'array_conversion.cpp'), ...
            fullfile(root, 'bridge', 'scalar_input.cpp'), ...
            fullfile(root, 'bridge', 'guarded_call.cpp'), ...
            fullfile(root, 'bridge', 'layout_kernels.cpp')};
  targets = {
    'VORAL_classifier', [{fullfile(root, 'classifier', 'VORAL_classifier_gateway.cpp'), ...
                          fullfile(root, 'classifier', 'classify_homogeneity.cpp'), ...
                          fullfile(root, 'classifier', 'block_kernels.cpp'), ...
                          fullfile(root, 'engine', 'block_grid.cpp')}, bridge], ...
                        fullfile(root, 'classifier', 'VORAL_classifier.m')
    'liftfloor', [{fullfile(root, 'floorclamp', 'liftfloor_gateway.cpp'), ...
                   fullfile(root, 'floorclamp', 'min_positive_exponent.cpp'), ...
                   fullfile(root, 'floorclamp', 'floor_rule.cpp')}, bridge], ...
                 fullfile(root, 'floorclamp', 'liftfloor.m')
  };

  flags = '-O2 -Wno-psabi -fvisibility=hidden -fvisibility-inlines-hidden -ffp-contract=off -std=c++17';
  if exist('OCTAVE_VERSION', 'builtin')
    % Octave's mex is mkoctfile --mex, which takes the flags from the environment.
    saved = getenv('CXXFLAGS');
    restore = onCleanup(@() setenv('CXXFLAGS', saved));
    setenv('CXXFLAGS', strtrim([saved ' ' flags]));
    flagArgs = {};
  else
    flagArgs = {['CXXFLAGS=$CXXFLAGS ' flags]};
  end
  for t = 1:size(targets, 1)
    name = targets{t, 1};
    args = [{['-I' root], ['-I' inc]}, flagArgs, ...
            {'-output', fullfile(outdir, name)}, targets{t, 2}, linkArgs];
    fprintf('building %s\n', name);
    mex(args{:});
    copyfile(targets{t, 3}, fullfile(outdir, [name '.m']));
  end
  fprintf('built into %s\n', outdir);
end

function dir = firstExisting(candidates, varargin)
  dir = '';
  for k = 1:numel(candidates)
    for f = 1:numel(varargin)
      if exist(fullfile(candidates{k}, varargin{f}), 'file')
        dir = candidates{k};
        return;
      end
    end
  end
end
