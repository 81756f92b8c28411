%VORAL_CLASSIFIER  Mark N-by-N blocks of an image homogeneous or heterogeneous.
%
%   MASK = VORAL_classifier(IMAGE, N, THRESHOLD) slides an N-by-N block over
%   IMAGE one element at a time, down and across, and decides for every block
%   position whether the squared values inside the block are homogeneous.
%
%   For the block's squared values q = x.^2 the statistic is
%
%       D = log(mean(q)) - mean(log(q))
%
%   the log-ratio of their arithmetic to their geometric mean: 0 for a flat
%   block, growing with the block's spread. A position with D >= THRESHOLD is
%   heterogeneous (true), any other position homogeneous (false).
%
%   Inputs
%     IMAGE      real, full, double matrix (two indices; an N-D array of
%                size SZ is read as SZ(1)-by-prod(SZ(2:end))). Values are
%                rounded to single precision, and all arithmetic is single
%                precision.
%     N          block side: a numeric, logical or char value whose first
%                element is truncated toward zero; it must be at least 2 and
%                at most the number of rows and of columns of IMAGE.
%     THRESHOLD  decision threshold on D: a numeric, logical or char value;
%                its first element is rounded to single precision. NaN makes
%                every position homogeneous; -Inf makes every position whose
%                statistic is defined heterogeneous.
%
%   Output
%     MASK       logical matrix of the size of IMAGE. The decision of the block
%                whose top-left element is (i, j) is written at
%                (i + floor(N/2), j + floor(N/2)), the block's centre for odd N.
%                The border that no block position reaches is true: the top
%                and left floor(N/2) rows and columns, the bottom and right
%                floor((N-1)/2).
%
%   Special values
%     - a block holding a zero (all other values positive) is heterogeneous
%       for every threshold but NaN; a block of zeros only is homogeneous;
%     - a block holding a negative value, -Inf or NaN is homogeneous;
%     - a block holding +Inf (and no negative value or NaN) is homogeneous;
%     - squares that overflow single precision make the block heterogeneous.
%     A statistic equal to THRESHOLD counts as heterogeneous (the comparison
%     is made on the single-precision values).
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
%     "Out of memory: ..."                       the image is too large
%
%   Example
%     img  = -log(rand(256));                 % speckle-like intensities
%     img(:, 129:end) = 4 * img(:, 129:end);  % a brighter right half
%     mask = VORAL_classifier(img, 7, 1.5);
%     imagesc(mask); axis image;
%
%   To choose THRESHOLD for a false-alarm rate on speckle, see
%   VORAL_THRESHOLD and VORAL_LOOKS.
%
%   See also LIFTFLOOR, VORAL_THRESHOLD, VORAL_LOOKS.
