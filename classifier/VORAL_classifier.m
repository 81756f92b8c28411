%VORAL_CLASSIFIER  Mark N-by-N blocks of an amplitude image homogeneous or heterogeneous.
%
%   MASK = VORAL_classifier(IMAGE, N, THRESHOLD) slides an N-by-N block over
%   IMAGE one element at a time, down and across, and marks every block
%   position heterogeneous (true) when the block statistic D reaches
%   THRESHOLD, homogeneous (false) otherwise. Edges, point targets and
%   texture come out true; flat speckle false, but for the false-alarm rate
%   that THRESHOLD stands for.
%
%   IMAGE must hold amplitudes, not intensities and not decibels: pass
%   sqrt(I) for intensities I and 10.^(X/20) for decibels X. Nothing checks
%   this; intensities with a threshold chosen for amplitudes mark nearly
%   every position.
%
%   Take THRESHOLD from VORAL_threshold for independent pixels, or from
%   VORAL_calibrate on a flat patch where neighbouring pixels may be
%   correlated (oversampled or resampled products); VORAL_statistic gives
%   the block statistic itself.
%
%   Inputs
%     IMAGE      real, full, double matrix of amplitudes (an N-D array of
%                size SZ is read as SZ(1)-by-prod(SZ(2:end))). Values are
%                rounded to single precision, and all arithmetic is single
%                precision.
%     N          block side: a numeric, logical or char value whose first
%                element is truncated toward zero; at least 2 and at most
%                the number of rows and of columns of IMAGE.
%     THRESHOLD  threshold on D, from VORAL_threshold(N, LOOKS, PFA): a
%                numeric, logical or char value whose first element is
%                rounded to single precision. NaN marks every position
%                homogeneous; -Inf every position whose D is defined.
%
%   Output
%     MASK       logical matrix of the size of IMAGE. The decision of the
%                block whose top-left element is (i, j) is written at
%                (i + floor(N/2), j + floor(N/2)), the block's centre for odd
%                N. The border that no block reaches is true: the top and
%                left floor(N/2) rows and columns, the bottom and right
%                floor((N-1)/2).
%     Special values: a block holding a zero (all other values positive) is
%     heterogeneous for every threshold but NaN (lift the image first, see
%     LIFTFLOOR); a block of zeros only, or holding a negative value, -Inf,
%     NaN or +Inf, is homogeneous; squares that overflow single precision
%     make the block heterogeneous.
%
%   Errors (identifier "ToolboxKestro:ZELM:VORAL_classifier" unless noted)
%     "Three inputs required."                   not exactly three inputs
%     "One output required."                     not exactly one output
%     "The array must be double"                 IMAGE is not double (no identifier)
%     "The array must be full, not sparse"       IMAGE is sparse (no identifier)
%     "The array must be real, not complex"      IMAGE is complex (no identifier)
%     "The array must have fewer than 2^31 rows and columns"   (no identifier)
%     "The parameter 'N' is not set correctly"   N < 2, NaN, infinite, beyond
%                                                the 32-bit range, empty or
%                                                not a number
%     "The parameter 'threshold' is not set correctly"   THRESHOLD empty or
%                                                not a number
%     "The image is not valid"                   fewer rows or columns than N
%     "Out of memory: the array is too large for this function."
%
%   Example
%     I = -sum(log(rand(256, 256, 4)), 3) / 4;   % 4-look speckle intensities
%     I(:, 129:end) = 4 * I(:, 129:end);         % 4 times brighter on the right
%     t = VORAL_threshold(7, 4, 1e-3);           % 0.1 % false alarms
%     mask = VORAL_classifier(sqrt(I), 7, t);    % amplitudes in
%     flat = mask(4:253, 4:122);                 % blocks of the left half only
%     mean(flat(:))                              % about 0.001
%     edge = mask(4:253, 126:131);               % blocks across the step
%     mean(edge(:))                              % about 0.85
%
%   See also VORAL_THRESHOLD, VORAL_CALIBRATE, VORAL_STATISTIC, VORAL_LOOKS,
%   LIFTFLOOR.
%
%   Method
%     For the block's squared values q = x.^2 the statistic is
%         D = log(mean(q)) - mean(log(q))
%     the log-ratio of their arithmetic to their geometric mean: 0 for a
%     flat block, growing with its spread, and independent of the scene's
%     brightness on speckle. D >= THRESHOLD is heterogeneous; the comparison
%     is made on single-precision values, and equality counts. Divide the
%     amplitudes by a flat patch's root mean square amplitude first (mean
%     intensity near 1): the single-precision sums are most accurate there.
