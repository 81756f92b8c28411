%VORAL_STATISTIC  The block statistic of every N-by-N block of an amplitude image.
%
%   S = VORAL_statistic(IMAGE, N) slides an N-by-N block over IMAGE one
%   element at a time, down and across, as VORAL_classifier does, and
%   returns at every block position the statistic
%       log(mean(A.^2)) - mean(log(A.^2))
%   of the block's amplitudes A: the quantity that VORAL_threshold's
%   thresholds refer to, for histograms, decision rules of your own and a
%   calibration on the image itself. It is computed from the same
%   single-precision sums as the classifier's decisions, so that for every
%   threshold T, at every block position,
%       VORAL_classifier(IMAGE, N, T)  is  S >= single(T).
%
%   IMAGE must hold amplitudes, not intensities and not decibels: pass
%   sqrt(I) for intensities I and 10.^(X/20) for decibels X.
%
%   Inputs
%     IMAGE  real, full, double matrix of amplitudes (an N-D array of size
%            SZ is read as SZ(1)-by-prod(SZ(2:end))). Values are rounded to
%            single precision, and all arithmetic is single precision.
%     N      block side: a numeric, logical or char value whose first
%            element is truncated toward zero; at least 2 and at most the
%            number of rows and of columns of IMAGE.
%
%   Output
%     S      single matrix of the size of IMAGE. The statistic of the block
%            whose top-left element is (i, j) is written at
%            (i + floor(N/2), j + floor(N/2)), as the classifier's decision
%            is. The border that no block reaches is NaN: the top and left
%            floor(N/2) rows and columns, the bottom and right
%            floor((N-1)/2). The classifier marks that border true, which
%            S >= T does not give: set it apart, with h = floor(N/2),
%                mask = S >= single(T);
%                mask([1:h, end-N+2+h:end], :) = true;
%                mask(:, [1:h, end-N+2+h:end]) = true;
%            which is VORAL_classifier(IMAGE, N, T) bit for bit.
%     Special values: a block holding a zero (all other values positive)
%     gives +Inf; a block of zeros only, or holding a negative value, -Inf,
%     NaN or +Inf, gives NaN (the classifier calls these homogeneous, as
%     NaN >= T is false); squares that overflow single precision give +Inf.
%
%   Errors (identifier "ToolboxKestro:ZELM:VORAL_statistic" unless noted)
%     "Two inputs required."                     not exactly two inputs
%     "One output required."                     not exactly one output
%     "The array must be double"                 IMAGE is not double (no identifier)
%     "The array must be full, not sparse"       IMAGE is sparse (no identifier)
%     "The array must be real, not complex"      IMAGE is complex (no identifier)
%     "The array must have fewer than 2^31 rows and columns"   (no identifier)
%     "The parameter 'N' is not set correctly"   N < 2, NaN, infinite, beyond
%                                                the 32-bit range, empty or
%                                                not a number
%     "The image is not valid"                   fewer rows or columns than N
%     "Out of memory: the array is too large for this function."
%
%   Example
%     I = -sum(log(rand(256, 256, 4)), 3) / 4;   % 4-look speckle intensities
%     I(:, 129:end) = 4 * I(:, 129:end);         % 4 times brighter on the right
%     A = sqrt(I);                               % amplitudes
%     S = VORAL_statistic(A, 7);                 % single, NaN on the border
%     flat = S(4:253, 4:122);                    % blocks of the left half only
%     mean(flat(:))                              % about 0.13 for 4 looks
%     t = VORAL_threshold(7, 4, 1e-3);           % 0.1 % false alarms
%     mean(flat(:) >= t)                         % about 0.001
%     mask = S >= single(t);                     % the classifier's decisions,
%     mask([1:3, end-2:end], :) = true;          % its border (N = 7),
%     mask(:, [1:3, end-2:end]) = true;
%     same = isequal(mask, VORAL_classifier(A, 7, t))   % [true]
%
%   See also VORAL_CLASSIFIER, VORAL_THRESHOLD, VORAL_LOOKS, LIFTFLOOR.
%
%   Method
%     For the block's squared values q = x.^2 the classifier forms, in
%     single precision, D = log(sum(q)) - 2 * sum(log(x)) / N^2, which is
%     the statistic plus c = log(N^2), and marks the block when
%     D >= single(T) + c (that sum rounded to single precision). S is the
%     largest single-precision value s whose sum s + c, rounded, is at most
%     D; as rounding is monotone, S >= T holds exactly when the classifier
%     marks the block, for every T, -Inf, +Inf and NaN included. S differs
%     from D - c rounded by at most half a unit in the last place of D, or
%     one of S where that is larger. D = +Inf gives +Inf, D = -Inf gives
%     -Inf and NaN gives NaN.
