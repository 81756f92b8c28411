// Stands in for the version record that MATLAB's mex compiles, with the flags
// of the call, into every MEX file and exports beside mexFunction. The values
// are placeholders: Octave does not read them.
extern "C" void mexfilerequiredapiversion(unsigned int* built_by_release,
                                          unsigned int* target_api_version) {
  *built_by_release = 0u;
  *target_api_version = 0u;
}
