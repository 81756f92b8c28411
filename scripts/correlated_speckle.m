function A = correlated_speckle (rows, cols, looks, kernel)
  % CORRELATED_SPECKLE  Amplitudes of simulated speckle whose neighbouring
  % pixels are correlated, as in an oversampled or resampled radar product.
  %
  %   A = correlated_speckle (ROWS, COLS, LOOKS, KERNEL)
  %
  % Each of LOOKS independent looks is a circular complex Gaussian field,
  % white, filtered by KERNEL: a number sigma >= 0 (a Gaussian of sigma
  % pixels, truncated at 4 sigma; 0 leaves the pixels independent), the
  % string "box3" (the sum over 3-by-3 neighbours), or a matrix (the
  % kernel itself). The looks' intensities are averaged and scaled to a
  % mean intensity of 1, and A is their square root. Every pixel is
  % Gamma-distributed with shape LOOKS (an integer); the intensity
  % correlation between pixels is the squared modulus of the field's
  % correlation. The random numbers come from randn: seed it for a
  % reproducible field.
  if (ischar (kernel))
    if (! strcmp (kernel, "box3"))
      error ("correlated_speckle: unknown kernel '%s'", kernel);
    end
    kr = ones (3, 1); kc = kr;
  elseif (isscalar (kernel))
    if (kernel == 0)
      kr = 1; kc = 1;
    else
      x = (-ceil (4 * kernel):ceil (4 * kernel))';
      kr = exp (-x .^ 2 / (2 * kernel ^ 2)); kc = kr;
    end
  else
    kr = [];
  end
  if (isempty (kr))
    k = kernel / sqrt (sum (abs (kernel(:)) .^ 2));   % unit field power
    [hr, hc] = size (k);
  else
    kr /= norm (kr); kc /= norm (kc);
    hr = numel (kr); hc = numel (kc);
  end
  I = zeros (rows, cols);
  for look = 1:looks
    z = complex (randn (rows + hr - 1, cols + hc - 1), randn (rows + hr - 1, cols + hc - 1));
    if (isempty (kr))
      z = conv2 (z, k, "valid");
    elseif (hr > 1)
      z = conv2 (kr, kc, z, "valid");
    end
    I += abs (z) .^ 2;
  end
  A = sqrt (I / (2 * looks));
end
