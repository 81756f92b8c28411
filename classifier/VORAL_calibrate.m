function [t, info] = VORAL_calibrate(varargin)
%VORAL_CALIBRATE  Threshold of VORAL_classifier calibrated on a flat patch, correlation included.
%
%   T = VORAL_calibrate(PATCH, N, PFA)
%   [T, INFO] = VORAL_calibrate(PATCH, N, PFA)
%
%   give the threshold for which VORAL_classifier(AMPLITUDE, N, T) marks the
%   fraction PFA of the block positions of homogeneous speckle like that of
%   PATCH, a flat region of the image given as amplitudes. Unlike
%   VORAL_threshold, it does not assume that neighbouring pixels are
%   independent: it measures the looks and the correlation between
%   neighbouring intensities on PATCH and models the block statistic's
%   distribution with both. The result is deterministic.
%
%   When to use which: on speckle whose pixels are independent (a product
%   sampled at its resolution, not resampled), VORAL_threshold(N, L, PFA)
%   with L from VORAL_looks is enough, and needs a smaller patch. Calibrate
%   when neighbouring pixels are correlated (oversampled or resampled
%   products; INFO.neighbour tells: at 0.14 the plain threshold still held
%   the rate to x0.9-1.0 on simulated speckle, at 0.36 it missed it by up
%   to x3, at 0.6 by up to x14 at pfa 1e-3 and x60 at 1e-4, the more the
%   larger N), or when in doubt. On independent speckle both agree within
%   the patch's sampling error.
%
%   Inputs
%     PATCH  real, full, double or single matrix of the amplitudes (the
%            square roots of the intensities, as VORAL_classifier reads
%            them) of a homogeneous region: no edges, targets or texture;
%            each value positive and finite; at least 2*N rows and columns
%            and 32-by-32. Brightness does not matter.
%     N      block side, as given to VORAL_classifier: a real integer from
%            2 to 64.
%     PFA    false-alarm rate: the wanted fraction of heterogeneous block
%            positions on homogeneous speckle, a real scalar or vector of
%            values from 1e-6 to 0.5.
%
%   Outputs
%     T      the thresholds, a double array of the size of PFA, to pass to
%            VORAL_classifier.
%     INFO   a struct of what the calibration found:
%              looks, looksSE   VORAL_looks on PATCH and its standard error
%                               (widened for the correlation)
%              neighbour        intensity correlation at lag 1 [down the
%                               rows, across the columns]
%              correlationArea  sum of the intensity correlation over all
%                               lags (1 for independent pixels)
%              plain            VORAL_threshold(N, looks, PFA), for
%                               comparison
%              model            the distribution of the statistic: its
%                               first four cumulants (cumulants), the
%                               shifted independent-speckle law matched
%                               to the first three (samples, looks,
%                               shift), and the fourth's excess over
%                               that law's (quartic); exact is true where
%                               the patch showed no correlation
%              positions        block positions on PATCH
%              blocks           roughly independent blocks on PATCH (the
%                               disjoint N-by-N blocks)
%              rateCI           for each PFA, a 95 % interval of the rate
%                               that PATCH itself shows at T (from its
%                               exceedances, counted over BLOCKS)
%              rateSpread       for each PFA, the factor by which one
%                               standard error of the looks moves the rate
%              fit              the check of the model on PATCH itself at
%                               the smallest rate it supports (at least 50
%                               expected exceedances among BLOCKS): that
%                               rate, the one measured, their ratio and its
%                               95 % interval
%
%   Errors (identifier "ToolboxKestro:ZELM:VORAL_calibrate")
%     "Three inputs required."                    not exactly three inputs
%     "The patch must be a real, full, floating-point matrix"
%                                                 not double or single, not
%                                                 a matrix, complex, sparse
%     "The patch must be at least 32-by-32 and 2*N-by-2*N"
%     "The amplitudes must be positive and finite"   a value <= 0, NaN or Inf
%     "The parameter 'N' is not set correctly"    N not a real scalar, not an
%                                                 integer, or outside 2..64
%     "The parameter 'pfa' is not set correctly"  PFA empty, not real, or a
%                                                 value outside 1e-6..0.5
%     Identifier "ToolboxKestro:ZELM:VORAL_calibrate:tooFewPositions":
%     "The patch is too small for this block size and rate: ..."
%                                                 fewer than 100 disjoint
%                                                 blocks, or the patch's
%                                                 sampling alone moves the
%                                                 rate by more than a factor
%                                                 1.25 at one standard error
%                                                 (the message says how
%                                                 large a patch would do)
%
%     Warnings, T still returned:
%     "ToolboxKestro:ZELM:VORAL_calibrate:notHomogeneous"
%                the patch does not spread as speckle amplitudes do (edges,
%                targets, texture, intensities or dB values): VORAL_looks's
%                warning notSpeckle, given under this identifier instead.
%     "ToolboxKestro:ZELM:VORAL_calibrate:poorFit"
%                the patch's own rate at the best-supported level differs
%                from the model's by more than 4 standard errors: the patch
%                is probably not homogeneous, or its speckle not Gaussian.
%     Turn either off with warning('off', thatIdentifier).
%
%   Example
%     g = exp(-(-4:4).^2 / 2); kern = g' * g;    % a Gaussian of 1 pixel
%     I = zeros(600);                            % 4 looks of a complex field
%     for look = 1:4, I = I + abs(conv2(complex(randn(608), randn(608)), kern, 'valid')).^2; end
%     A = sqrt(I / mean(I(:)));                  % amplitudes, mean intensity 1
%     P = A(1:400, 1:400);                       % the flat patch
%     [t, info] = VORAL_calibrate(P, 7, 1e-2);   % info.neighbour about 0.6
%     tplain = VORAL_threshold(7, VORAL_looks(P), 1e-2);   % assumes independence
%     mask = VORAL_classifier(A, 7, t);
%     flat = mask(404:597, 4:597);               % blocks off the patch
%     mean(flat(:))                              % about 0.01
%     plain = VORAL_classifier(A, 7, tplain);
%     flatPlain = plain(404:597, 4:597);
%     mean(flatPlain(:))                         % about 0.03, three times too many
%
%   See also VORAL_THRESHOLD, VORAL_LOOKS, VORAL_CLASSIFIER.
%
%   Method
%     The looks L of PATCH (VORAL_looks) and its intensity autocorrelation
%     rho at lags up to 16 are measured. A small non-negative kernel h is
%     fitted so that white complex Gaussian noise filtered by h has the
%     intensity correlation rho (for Gaussian speckle the intensity
%     correlation is the squared modulus of the field's). Speckle of L
%     looks made so is simulated, with a fixed seed, together with
%     independent speckle from the same random numbers; the ratios of the
%     first four cumulants of the block statistic on the two scale the
%     exact cumulants of independent speckle. The independent law, its
%     samples and looks free and shifted, is matched to the first three,
%     the fourth enters its cumulant generating function as a term in s^4,
%     and T is the Lugannani-Rice saddlepoint tail's quantile. Without
%     correlation T is VORAL_threshold's. The statistic of PATCH itself
%     (VORAL_statistic) gives INFO's rates. A call takes about 1 to 25 s
%     (more looks, larger N: longer). Derivation, limits and validation:
%     docs/threshold-method.md.

id = 'ToolboxKestro:ZELM:VORAL_calibrate';
if nargin ~= 3
  error(id, 'Three inputs required.');
end
[P, N, pfa] = varargin{:};
if ~isfloat(P) || ~isreal(P) || issparse(P) || ~ismatrix(P)
  error(id, 'The patch must be a real, full, floating-point matrix');
end
if ~realScalar(N) || N ~= round(N) || N < 2 || N > 64
  error(id, 'The parameter ''N'' is not set correctly');
end
N = double(N);
if isempty(pfa) || ~(isnumeric(pfa) || islogical(pfa)) || ~isreal(pfa) || issparse(pfa) || ...
    ~all(double(pfa(:)) >= 1e-6 & double(pfa(:)) <= 0.5)
  error(id, 'The parameter ''pfa'' is not set correctly');
end
pfa = double(pfa);
[rows, cols] = size(P);
if min(rows, cols) < max(32, 2 * N)
  error(id, 'The patch must be at least 32-by-32 and 2*N-by-2*N');
end
P = double(P);
if ~all(P(:) > 0 & P(:) < Inf)
  error(id, 'The amplitudes must be positive and finite');
end

% The looks, with VORAL_looks's warning given under this function's name.
[L, looksSE, homogeneous] = patchLooks(P);
if ~homogeneous
  warning([id ':notHomogeneous'], ['The patch does not spread as speckle amplitudes do ' ...
           '(VORAL_looks): the threshold means little. Pass amplitudes of a region without ' ...
           'edges, targets or texture']);
end

% The intensity autocorrelation of the patch, and a field kernel that
% reproduces it.
n = N^2;
I = P.^2;
[rho, rhoSE] = autocorrelation(I / mean(I(:)), 16);
neighbour = [rho(18, 17), rho(17, 18)];
blocks = floor(rows / N) * floor(cols / N);
positions = (rows - N + 1) * (cols - N + 1);
near = rho(16:18, 16:18);
if max(abs(near([1:4, 6:9]))) < 4 * rhoSE(17, 17)
  kernel = 1;                                   % no correlation to speak of
  ratio = [1 1 1 1];
else
  kernel = fieldKernel(rho, rhoSE);
  ratio = simulatedRatios(kernel, N, L);
end
field = conv2(kernel, rot90(kernel, 2));
area = sum(sum((field / max(field(:))).^2));
% The looks' standard error, widened for the correlation: the estimate
% moves with the patch's mean of u - log(I), u = I / mean(I) - 1 (its
% estimating equation, linearised), whose variance grows by the sum of
% that quantity's correlation over the lags the kernel reaches.
reach = (size(field, 1) - 1) / 2;
if reach > 0
  logI = log(I);
  score = autocorrelation(I / mean(I(:)) - logI, 16);
  inflation = sum(sum(score(17 - reach:17 + reach, 17 - reach:17 + reach)));
  looksSE = looksSE * sqrt(max(inflation, 1));
end
model = matchModel(n, L, ratio);

t = zeros(size(pfa));
for k = 1:numel(pfa)
  t(k) = modelThreshold(model, pfa(k));
end

% How far one standard error of the looks moves the rate.
spread = ones(size(pfa));
for k = 1:numel(pfa)
  other = matchModel(n, L + looksSE, ratio);
  spread(k) = max(modelTail(other, t(k)) / pfa(k), pfa(k) / modelTail(other, t(k)));
end
if blocks < 100 || any(spread > 1.25)
  need = ceil(max(rows, cols) * max([1, sqrt(100 / blocks), log(max(spread)) / log(1.25)]));
  error([id ':tooFewPositions'], ['The patch is too small for this block size and rate: ' ...
         '%d disjoint blocks, its sampling moves the rate by a factor %.3g; about %d-by-%d ' ...
         'would do'], blocks, max(spread), need, need);
end

S = double(VORAL_statistic(P, N));
S = S(isfinite(S));
info.looks = L;
info.looksSE = looksSE;
info.neighbour = neighbour;
info.correlationArea = area;
state = warning('off', 'ToolboxKestro:ZELM:VORAL_threshold:rounding');
info.plain = arrayfun(@(p) VORAL_threshold(N, L, p), pfa);
warning(state);
info.model = model;
info.positions = positions;
info.blocks = blocks;
info.rateCI = zeros(numel(pfa), 2);
for k = 1:numel(pfa)
  info.rateCI(k, :) = poissonInterval(mean(S >= single(t(k))) * blocks) / blocks;
end
info.rateSpread = spread;
q = min(0.5, max(50 / blocks, 1e-2));
tq = modelThreshold(model, q);
measured = mean(S >= single(tq));
interval = poissonInterval(measured * blocks) / blocks / q;
info.fit = struct('rate', q, 'measured', measured, 'ratio', measured / q, 'ratioCI', interval);
z = log(measured / q) / sqrt(1 / (q * blocks));
if abs(z) > 4
  warning([id ':poorFit'], ['On the patch itself %.3g of the positions exceed the ' ...
           'threshold for %.3g: the patch is probably not homogeneous, or its speckle ' ...
           'not Gaussian'], measured, q);
end
end

function ok = realScalar(v)
ok = (isnumeric(v) || islogical(v)) && isscalar(v) && isreal(v) && ~issparse(v) && ...
     isfinite(double(v));
end

function [L, se, homogeneous] = patchLooks(P)
% VORAL_looks, its warning caught: raised as an error to see it, then the
% estimate taken without it.
warnId = 'ToolboxKestro:ZELM:VORAL_looks:notSpeckle';
state = warning('query', warnId);
homogeneous = true;
warning('error', warnId); %#ok<*WNTAG>
try
  [L, se] = VORAL_looks(P);
catch err
  if ~strcmp(err.identifier, warnId)
    warning(state.state, warnId);
    rethrow(err);
  end
  homogeneous = false;
  warning('off', warnId);
  [L, se] = VORAL_looks(P);
end
warning(state.state, warnId);
end

function [rho, se] = autocorrelation(x, K)
% The correlation of the values x at every lag (dr, dc) with |dr|, |dc|
% <= K, rho(K + 1 + dr, K + 1 + dc), and its standard error were the
% values independent.
x = x - mean(x(:));
[m1, m2] = size(x);
F = fft2(x, m1 + K, m2 + K);
c = real(ifft2(abs(F).^2));
lags = -K:K;
c = c(mod(lags, m1 + K) + 1, mod(lags, m2 + K) + 1);
counts = (m1 - abs(lags))' * (m2 - abs(lags));
c = c ./ counts;
rho = c / c(K + 1, K + 1);
se = 1 ./ sqrt(counts);
end

function h = fieldKernel(rho, se)
% A kernel h >= 0, of (2J+1)-by-(2J+1) taps, such that white complex
% Gaussian noise filtered by h has the intensity correlation rho (lags
% -16..16): the field's correlation g is h's autocorrelation and the
% intensity's g.^2 (normalised), fitted to rho in least squares, weighted
% by the estimate's standard errors, by Levenberg-Marquardt from a
% Gaussian of the lag-1 correlations. Every such field is a valid one (its
% spectrum |fft(h)|^2 is not negative), its correlation decays smoothly
% beyond the lags that the patch measures well, and it is not negative:
% the intensities cannot tell the field correlation's sign, and a
% smoothing or oversampling kernel has none (h = p.^2 keeps it so).
K = (size(rho, 1) - 1) / 2;
width = @(r) sqrt(-1 / (4 * log(min(sqrt(max(r, 1e-6)), 0.999))));
sr = width(rho(K + 2, K + 1));
sc = width(rho(K + 1, K + 2));
J = min(max(ceil(2.5 * max(sr, sc)), 1), floor(K / 2));
[u, v] = ndgrid(-J:J);
p = exp(-u.^2 / (4 * sr^2) - v.^2 / (4 * sc^2));
p = p / norm(p(:).^2)^0.5;
lags = K + 1 + (-2 * J:2 * J);
data = rho(lags, lags);
w = 1 ./ se(lags, lags);
w(2 * J + 1, 2 * J + 1) = 0;
r = kernelResidual(p, w, data);
cost = sum(r.^2);
lambda = 1e-3;
% A kernel element that no residual depends on leaves the damped system
% singular at a small damping; such a step is rejected below unless it
% lowers the cost, so the solver's warning is only noise to the caller.
ids = {'Octave:singular-matrix', 'Octave:nearly-singular-matrix', 'MATLAB:singularMatrix', ...
       'MATLAB:nearlySingularMatrix'};
state = cellfun(@(id) warning('query', id), ids);
restore = onCleanup(@() arrayfun(@(s) warning(s.state, s.identifier), state));
cellfun(@(id) warning('off', id), ids);
for iteration = 1:100
  Jm = zeros(numel(r), numel(p));
  for q = 1:numel(p)
    pq = p;
    pq(q) = pq(q) + 1e-6;
    Jm(:, q) = (kernelResidual(pq, w, data) - r) / 1e-6;
  end
  A = Jm' * Jm;
  b = Jm' * r;
  improved = false;
  for attempt = 1:10
    next = p - reshape((A + lambda * diag(diag(A) + 1e-12)) \ b, size(p));
    next = next / norm(next(:).^2)^0.5;
    rn = kernelResidual(next, w, data);
    if sum(rn.^2) < cost
      improved = cost - sum(rn.^2) > 1e-9 * cost;
      p = next;
      r = rn;
      cost = sum(rn.^2);
      lambda = max(lambda / 3, 1e-9);
      break;
    end
    lambda = lambda * 10;
  end
  if ~improved
    break;
  end
end
h = p.^2;
end

function r = kernelResidual(p, w, data)
h = p.^2;
g = conv2(h, rot90(h, 2));
c = (size(g, 1) + 1) / 2;
g = g / g(c, c);
r = w(:) .* (g(:).^2 - data(:));
end

function ratio = simulatedRatios(h, N, L)
% First four cumulants of the block statistic on simulated Gaussian
% speckle whose field is white noise filtered by h, over those of the
% white noise itself (independent speckle from the same random numbers).
% The looks are L's nearest integer, up to 16; fields of 2048-by-2048
% pixels (1024-by-1024 for N = 2), as many as give about 3e5 disjoint
% blocks, at most 6 and at most 32 looks' fields in all: the moments'
% sampling error falls as the square root of the blocks, and the third and
% fourth cumulants need many (one 1024-by-1024 field at N = 5 left them
% 7 % and 17 % low).
looks = min(max(round(L), 1), 16);
M = 2048;
if N == 2
  M = 1024;
end
fields = max(1, min([ceil(3e5 * N^2 / M^2), 6, floor(32 / looks)]));
H = fft2(h, M, M);
saved = randomState();
seedRandom(20270101 + N);
sums = zeros(2, 5);
for f = 1:fields
  Ic = zeros(M);
  Ii = zeros(M);
  for look = 1:looks
    z = complex(randn(M), randn(M));
    Ii = Ii + abs(z).^2;
    Ic = Ic + abs(ifft2(fft2(z) .* H)).^2;
  end
  sums(1, :) = sums(1, :) + powerSums(Ic, N);
  sums(2, :) = sums(2, :) + powerSums(Ii, N);
end
randomState(saved);
ratio = cumulants(sums(1, :)) ./ cumulants(sums(2, :));
end

function p = powerSums(I, N)
% The count and the sums of the first four powers of the block statistic
% log(mean(I)) - mean(log(I)) over the N-by-N blocks of I (double
% precision; the cumulants' cancellation costs at most a few of its
% digits).
box = ones(N, 1) / N;
S = log(conv2(box, box, I, 'valid')) - conv2(box, box, log(I), 'valid');
S = S(:);
S2 = S.^2;
p = [numel(S), sum(S), sum(S2), sum(S2 .* S), sum(S2.^2)];
end

function k = cumulants(p)
% The first four cumulants from the power sums, through the central
% moments (the raw ones would cancel too many digits).
m = p(2:5) / p(1);
mu = m(1);
c2 = m(2) - mu^2;
c3 = m(3) - 3 * mu * m(2) + 2 * mu^3;
c4 = m(4) - 4 * mu * m(3) + 6 * mu^2 * m(2) - 3 * mu^4;
k = [mu, c2, c3, c4 - 3 * c2^2];
end

function s = randomState(s)
% Get or set the state of randn, in Octave and MATLAB.
if exist('OCTAVE_VERSION', 'builtin')
  if nargin
    randn('state', s);
  else
    s = randn('state');
  end
else
  if nargin
    rng(s);
  else
    s = rng();
  end
end
end

function seedRandom(seed)
if exist('OCTAVE_VERSION', 'builtin')
  randn('state', seed);
else
  rng(seed, 'twister');
end
end

function model = matchModel(n, L, ratio)
% The exact cumulants of independent L-look speckle, scaled by RATIO; the
% shifted independent law (samples, looks, shift) that has the first three,
% and the difference of the fourth from that law's (quartic), which enters
% its cumulant generating function as quartic * s^4 / 24.
target = [kmean(n, L), kvar(n, L), kthird(n, L), kfourth(n, L)] .* ratio;
model.cumulants = target;
if all(ratio == 1)
  model.samples = n;
  model.looks = L;
  model.shift = 0;
  model.quartic = 0;
  model.exact = true;
  return;
end
model.exact = false;
skew = target(3) / target(2)^1.5;
f = @(a) log(kthird(1 + exp(a), lookForVariance(1 + exp(a), target(2))) / ...
             target(2)^1.5) - log(skew);
lo = log(n); hi = lo;
while f(lo) < 0
  lo = lo - 1;
end
while f(hi) > 0
  hi = hi + 1;
end
samples = 1 + exp(fzero(f, [lo hi]));
looks = lookForVariance(samples, target(2));
model.samples = samples;
model.looks = looks;
model.shift = target(1) - kmean(samples, looks);
model.quartic = target(4) - kfourth(samples, looks);
end

function L = lookForVariance(n, v)
f = @(y) log(kvar(n, exp(y))) - log(v);
lo = 0; hi = 0;
while f(lo) < 0
  lo = lo - 2;
end
while f(hi) > 0
  hi = hi + 2;
end
L = exp(fzero(f, [lo hi]));
end

function m = kmean(n, L)
% Mean of the statistic for n independent L-look intensities.
m = gap(L) - gap(n * L);
end

function v = kvar(n, L)
% Its variance, psi(1, L)/n - psi(1, n L), without the cancellation of
% the two leading terms 1/(n L).
v = trigammaExcess(L) / n - trigammaExcess(n * L);
end

function k = kthird(n, L)
% Its third cumulant.
k = psi(2, n * L) - psi(2, L) / n^2;
end

function k = kfourth(n, L)
% Its fourth cumulant.
k = psi(3, L) / n^3 - psi(3, n * L);
end

function f = gap(x)
% log(x) - psi(x), by its series for large x.
if x < 20
  f = log(x) - psi(x);
else
  r = 1 / x; r2 = r * r;
  f = r / 2 + r2 * (1/12 - r2 * (1/120 - r2 * (1/252 - r2 * (1/240 - r2 / 132))));
end
end

function h = trigammaExcess(x)
% psi(1, x) - 1/x, by its series for large x.
if x < 20
  h = psi(1, x) - 1 / x;
else
  r = 1 / x; r2 = r * r;
  h = r2 / 2 + r2 * r * (1/6 - r2 * (1/30 - r2 * (1/42 - r2 * (1/30 - r2 * 5 / 66))));
end
end

function t = modelThreshold(model, pfa)
% The threshold whose tail under the model is PFA.
if model.exact
  state = warning('off', 'ToolboxKestro:ZELM:VORAL_threshold:rounding');
  t = VORAL_threshold(round(sqrt(model.samples)), model.looks, pfa);
  warning(state);
  return;
end
top = saddleLimit(model);
toS = @(x) top * (1 - exp(-x));
g = @(x) log(saddleTail(toS(x), model)) - log(pfa);
lo = 1e-9; hi = 0.1;
while g(lo) < 0
  lo = lo / 2;
end
while g(hi) > 0 && hi < 64
  hi = hi * 2;
end
if g(hi) > 0
  % A negative quartic term that bounds the saddlepoints before the tail
  % reaches PFA: the law without it.
  model.quartic = 0;
  t = modelThreshold(model, pfa);
  return;
end
x = fzero(g, [lo hi], optimset('TolX', 1e-14));
[~, t] = saddleTail(toS(x), model);
end

function p = modelTail(model, t)
% P(S >= t) under the model.
top = saddleLimit(model);
toS = @(x) top * (1 - exp(-x));
g = @(x) cumulantSlope(toS(x), model) - t;
lo = -1; hi = 0.1;
while g(lo) > 0
  lo = 2 * lo;
end
while g(hi) < 0
  hi = 2 * hi;
end
p = saddleTail(toS(fzero(g, [lo hi])), model);
end

function top = saddleLimit(model)
% The saddlepoints run below the pole of the law's cumulant generating
% function at s = samples * looks; a negative quartic term also bounds
% them, below the point where the second derivative could reach 0.
top = model.samples * model.looks;
if model.quartic < 0
  k2 = kvar(model.samples, model.looks);
  top = min(top, sqrt(k2 / -model.quartic));
end
end

function d = cumulantSlope(s, model)
% K'(s) of the model: the shifted law's plus the quartic term's.
n = model.samples; L = model.looks;
d = model.shift - log(n) + psi(n * L - s) - psi(L - s / n) + model.quartic * s^3 / 6;
end

function [p, t] = saddleTail(s, model)
% Lugannani-Rice approximation of P(S >= K'(s)), and K'(s), for the
% cumulant generating function of the shifted law of n independent L-look
% intensities (n need not be an integer) plus quartic * s^4 / 24.
n = model.samples; L = model.looks; a = n * L; q = model.quartic;
t = cumulantSlope(s, model);
k2 = psi(1, L - s / n) / n - psi(1, a - s) + q * s^2 / 2;
u = s * sqrt(k2);
if abs(u) < 1e-6
  p = 0.5;
  return;
end
Ks = -s * log(n) + gammaln(a) - gammaln(a - s) + n * (gammaln(L - s / n) - gammaln(L));
Kd = -log(n) + psi(a - s) - psi(L - s / n);
w = sign(s) * sqrt(2 * max(s * Kd - Ks + q * s^4 / 8, 0));
p = 0.5 * erfc(w / sqrt(2)) + exp(-w^2 / 2) / sqrt(2 * pi) * (1 / u - 1 / w);
end

function ci = poissonInterval(k)
% 95 % interval of a Poisson mean from a (possibly fractional) count.
lo = 0;
if k > 0
  lo = gammaincinv(0.025, k);
end
ci = [lo, gammaincinv(0.975, k + 1)];
end
