function mask = classify_model (image, N, threshold)
  % CLASSIFY_MODEL  The block statistic written in Octave, vectorised over
  % block positions: the sums run over the N^2 offsets of the block row by
  % row, each a single-precision addition, as the classifier forms them.
  x = single (image);
  [rows, cols] = size (x);
  outRows = rows - N + 1;
  outCols = cols - N + 1;
  S = x .* x;
  L = log (abs (x));
  L(x < 0) = NaN;
  sumSq = zeros (outRows, outCols, "single");
  sumLog = zeros (outRows, outCols, "single");
  for r = 1:N
    for c = 1:N
      sumSq = sumSq + S(r:r+outRows-1, c:c+outCols-1);
      sumLog = sumLog + L(r:r+outRows-1, c:c+outCols-1);
    end
  end
  N2 = single (N * N);
  limit = single (threshold) + log (N2);
  D = log (sumSq) - (sumLog * single (2)) / N2;
  h = floor (N / 2);
  mask = true (rows, cols);
  mask(h+1:h+outRows, h+1:h+outCols) = D >= limit;
end
