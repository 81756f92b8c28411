%LIFTFLOOR  Raise every element below a power-of-two floor to that floor.
%
%   B = liftfloor(A) finds the smallest positive element m of A, derives a
%   power-of-two floor value from the binary exponent e0 of m, and raises
%   every element of A below the floor value to it. In practice the zeros,
%   the negative values and -Inf are raised; positive values, +Inf and NaN
%   pass through.
%
%   The exponent is e0 = floor(log(m) / log(2)), with log(m) taken in single
%   precision, so next to a power of two it may be one lower than log2
%   would give (m = 0.5 gives e0 = -2). The floor value is 2^e with
%
%       e = e0 - 2        for e0 >= -22   (a quarter of m's power of two)
%       e = -24           for e0 = -23 or -24
%       e = e0            for e0 <= -25
%
%   Input
%     A   real, full, double matrix (two indices; an N-D array of size SZ
%         is read as SZ(1)-by-prod(SZ(2:end))).
%
%   Output
%     B   double matrix of the size of A. All values pass through single
%         precision: every element that is not raised holds the single-
%         precision value of its element of A (0.1 comes back as
%         0.100000001490116..., 1e39 as Inf).
%
%   Edge cases
%     - NaN is never the reference, wherever it stands;
%     - when A holds no finite positive element (all zero or negative, NaN,
%       or +Inf as the only positive value) B is A in single precision;
%     - an empty A gives an empty B of the same size;
%     - when m is the smallest subnormal single (2^-149) the floor value is
%       +0: negative values become +0, zeros of either sign stay.
%
%   Errors (identifier "ToolboxKestro:ZELM:liftfloor" unless noted)
%     "One input required."                      not exactly one input
%     "One output required."                     not exactly one output
%     "The array must be double"                 A is not double (no identifier)
%     "The array must be full, not sparse"       A is sparse (no identifier)
%     "The array must be real, not complex"      A is complex (no identifier)
%     "The array must have fewer than 2^31 rows and columns"   (no identifier)
%     "Out of memory: ..."                       A is too large
%
%   Example
%     A = [0 0.5; -3 2];
%     B = liftfloor(A)        % [0.0625 0.5; 0.0625 2]
%     intensity = [0 1e-3; 2 0];
%     db = 10 * log10(liftfloor(intensity));   % decibels without -Inf
%
%   See also VORAL_CLASSIFIER.
