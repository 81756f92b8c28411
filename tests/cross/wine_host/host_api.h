// A stand-in for the host's MEX libraries on Windows, for running MEX DLLs
// under Wine: libmx.dll (arrays) and libmex.dll (errors and output), with
// the functions that cmake/mex_api/mex.h declares, exported by the .def files
// beside that header. An error raised by a MEX file reaches the host as a
// HostError thrown through the MEX file's frames.
#pragma once

#include <stdexcept>
#include <string>

struct HostError : std::runtime_error {
  HostError(std::string id, const std::string& message)
      : std::runtime_error(message), identifier(std::move(id)) {}
  std::string identifier;
};
