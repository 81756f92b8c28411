function t = VORAL_threshold(varargin)
%VORAL_THRESHOLD  Threshold of VORAL_classifier for a chosen false-alarm rate.
%
%   T = VORAL_threshold(N, LOOKS, PFA) is the threshold for which, on
%   homogeneous speckle of LOOKS looks with independent pixels, the fraction
%   of block positions that VORAL_classifier(AMPLITUDE, N, T) marks
%   heterogeneous is PFA. AMPLITUDE is the square root of the intensity.
%   The result is deterministic.
%
%   It suffices for pixels that are independent (products sampled at their
%   resolution) with the looks from VORAL_looks. Where neighbouring pixels
%   are correlated (oversampled or resampled products) the rate can be off
%   by large factors: calibrate the threshold on a flat patch of the image
%   with VORAL_calibrate instead.
%
%   Inputs
%     N      block side, as given to VORAL_classifier: a real integer from 2
%            to 64.
%     LOOKS  equivalent number of looks of the speckle, a real number from
%            0.05 to 1e6, not necessarily an integer: estimate it from a
%            flat patch with VORAL_looks.
%     PFA    false-alarm rate: the wanted fraction of heterogeneous block
%            positions on homogeneous speckle, a real number from 1e-6 to
%            0.5.
%     Each input is a real numeric scalar (any numeric class).
%
%   Output
%     T      the threshold, a double scalar, to pass to VORAL_classifier.
%            It decreases as PFA grows and as LOOKS grows.
%
%   Errors (identifier "ToolboxKestro:ZELM:VORAL_threshold")
%     "Three inputs required."                    not exactly three inputs
%     "The parameter 'N' is not set correctly"    N not a real scalar, not an
%                                                 integer, or outside 2..64
%     "The parameter 'looks' is not set correctly: a real number from 0.05
%     to 1e6"                                     LOOKS not a real scalar or
%                                                 outside 0.05..1e6
%     "The parameter 'pfa' is not set correctly"  PFA not a real scalar or
%                                                 outside 1e-6..0.5
%
%   Warning (identifier "ToolboxKestro:ZELM:VORAL_threshold:rounding")
%     T is still returned, but the classifier's single-precision comparison
%     can move the rate by more than 10 % (the message states the factor):
%     many looks with large blocks (at PFA 1e-3: N = 64 from about 340
%     looks, N = 31 from about 1500, N = 21 from about 2300). A smaller N or
%     a larger PFA avoids it; warning('off', thatIdentifier) silences it.
%
%   Example
%     I = -sum(log(rand(512, 512, 4)), 3) / 4;   % 4-look speckle intensities
%     I(:, 257:end) = 3 * I(:, 257:end);         % 3 times brighter on the right
%     P = sqrt(I(1:200, 1:200));                 % a flat patch's amplitudes
%     A = sqrt(I) / sqrt(mean(P(:).^2));         % amplitudes, mean intensity 1
%     L = VORAL_looks(P);                        % about 4
%     t = VORAL_threshold(7, L, 1e-3);           % 0.1 % false alarms
%     mask = VORAL_classifier(A, 7, t);
%     flat = mask(4:509, 4:250);                 % blocks of the left half only
%     mean(flat(:))                              % about 0.001
%
%   See also VORAL_LOOKS, VORAL_CALIBRATE, VORAL_CLASSIFIER.
%
%   Method
%     For L-look speckle the intensities I of an N-by-N block are
%     Gamma-distributed with shape L, and the classifier's statistic
%     D = log(mean(I)) - mean(log(I)) does not depend on the brightness. Its
%     cumulant generating function is known in closed form (n = N^2,
%     s < n*L):
%         K(s) = -s*log(n) + gammaln(n*L) - gammaln(n*L - s)
%                + n*(gammaln(L - s/n) - gammaln(L))
%     T solves P(D >= T) = PFA with the tail from the Lugannani-Rice
%     saddlepoint formula on K; against the exact tail the rate at T is
%     within 3 % of PFA (within 0.04 % from N = 7 on). Correlated
%     neighbouring pixels (oversampled or resampled products) change the
%     rate: check the fraction marked on a flat patch. The classifier's
%     single-precision sums are most accurate near a mean intensity of 1:
%     divide the amplitudes by a flat patch's root mean square amplitude.
%     Derivation and validation: docs/threshold-method.md.

id = 'ToolboxKestro:ZELM:VORAL_threshold';
if nargin ~= 3
  error(id, 'Three inputs required.');
end
N = varargin{1};
L = varargin{2};
pfa = varargin{3};
if ~realScalar(N) || N ~= round(N) || N < 2 || N > 64
  error(id, 'The parameter ''N'' is not set correctly');
end
if ~realScalar(L) || ~(L >= 0.05 && L <= 1e6)
  error(id, 'The parameter ''looks'' is not set correctly: a real number from 0.05 to 1e6');
end
if ~realScalar(pfa) || ~(pfa >= 1e-6 && pfa <= 0.5)
  error(id, 'The parameter ''pfa'' is not set correctly');
end
n = double(N)^2;
L = double(L);
pfa = double(pfa);
a = n * L;

% The saddlepoint s runs over (-Inf, a); it is searched as x with
% s = a*(1 - exp(-x)), which reaches the pole at s = a only as x -> Inf.
toS = @(x) a * (1 - exp(-x));
gap = @(x) log(tailProbability(toS(x), n, L)) - log(pfa);

% Start from the normal approximation and widen until the root is bracketed.
scale = 1 / sqrt(cgf2(0, n, L));
z = sqrt(2) * erfcinv(2 * pfa);
x0 = -log(1 - min(z * scale / a, 0.5));
step = max(abs(x0), 0.5 * scale / a);
lo = x0 - step;
while gap(lo) < 0
  step = 2 * step;
  lo = x0 - step;
end
step = max(abs(x0), 0.5 * scale / a);
hi = x0 + step;
while gap(hi) > 0
  step = 2 * step;
  hi = x0 + step;
end
x = fzero(gap, [lo, hi], optimset('TolX', 1e-14));
s = toS(x);
t = cgf1(s, n, L);

% The classifier compares D + log(n) with the single-precision limit
% t + log(n), on a grid of step h there; rounding moves the effective
% threshold by up to about one step, which changes the rate by a factor up
% to exp(h * lambda), lambda = f(t) / pfa being the statistic's density over
% its tail at t (the saddlepoint density there, over pfa).
limit = single(t) + log(single(n));
h = double(eps(limit));
k2 = cgf2(s, n, L);
w = sign(s) * sqrt(2 * excess(s, n, L));
lambda = exp(-w^2 / 2) / sqrt(2 * pi * k2) / pfa;
factor = exp(h * lambda);
if factor > 1.1
  warning([id ':rounding'], ['VORAL_classifier''s single-precision comparison can move ' ...
           'the false-alarm rate by a factor up to %.3g at N = %d, %g looks and pfa %g'], ...
          factor, N, L, pfa);
end
end

function ok = realScalar(v)
ok = (isnumeric(v) || islogical(v)) && isscalar(v) && isreal(v) && ~issparse(v) && ...
     isfinite(double(v));
end

function p = tailProbability(s, n, L)
% Lugannani-Rice approximation of P(D >= K'(s)).
k2 = cgf2(s, n, L);
u = s * sqrt(k2);
if abs(u) < 1e-7
  % The formula's two terms cancel at s = 0: take the mean of the nearby
  % values on either side instead.
  delta = 2e-7 / sqrt(cgf2(0, n, L));
  p = 0.5 * (tailProbability(delta, n, L) + tailProbability(-delta, n, L));
  return;
end
w = sign(s) * sqrt(2 * excess(s, n, L));
p = 0.5 * erfc(w / sqrt(2)) + exp(-w^2 / 2) / sqrt(2 * pi) * (1 / u - 1 / w);
end

function h = excess(s, n, L)
% s*K'(s) - K(s) >= 0, half the square of the signed root w. Near s = 0 the
% direct difference of large log-gamma values loses its digits; there it is
% the integral of x*K''(x) from 0 to s, by Gauss-Legendre quadrature (the
% integrand's only singularity, at x = n*L, lies far outside the interval).
a = n * L;
if abs(s) <= a / 2
  [nodes, weights] = gaussLegendre();
  x = s * nodes;
  h = s^2 * sum(weights .* nodes .* cgf2(x, n, L));
else
  K = -s * log(n) + gammaln(a) - gammaln(a - s) + n * (gammaln(L - s / n) - gammaln(L));
  h = max(s * cgf1(s, n, L) - K, 0);
end
end

function d = cgf1(s, n, L)
% K'(s); K'(0) is the mean of D.
d = -log(n) + psi(n * L - s) - psi(L - s / n);
end

function v = cgf2(s, n, L)
% K''(s); K''(0) is the variance of D.
v = psi(1, L - s / n) / n - psi(1, n * L - s);
end

function [nodes, weights] = gaussLegendre()
% 24-point Gauss-Legendre rule on [0, 1] (Golub-Welsch), computed once.
persistent x w
if isempty(x)
  m = 24;
  k = 1:m - 1;
  beta = k ./ sqrt(4 * k.^2 - 1);
  [V, E] = eig(diag(beta, 1) + diag(beta, -1));
  [r, order] = sort(diag(E));
  x = (r + 1) / 2;
  w = V(1, order)'.^2;
end
nodes = x;
weights = w;
end
