// libmex.dll of the stand-in host: errors are thrown to the host, warnings
// and output are printed.
#include "host_api.h"
#include "mex.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

std::string formatted(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length <= 0) return std::string();
  std::vector<char> text(static_cast<size_t>(length) + 1);
  std::vsnprintf(text.data(), text.size(), format, args);
  return std::string(text.data(), static_cast<size_t>(length));
}

}  // namespace

extern "C" {

void mexErrMsgTxt(const char* message) { throw HostError("", message); }

void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string message = formatted(format, args);
  va_end(args);
  throw HostError(identifier, message);
}

void mexWarnMsgTxt(const char* message) { std::printf("Warning: %s\n", message); }

void mexWarnMsgIdAndTxt(const char* identifier, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string message = formatted(format, args);
  va_end(args);
  std::printf("Warning (%s): %s\n", identifier, message.c_str());
}

int mexPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int written = std::vprintf(format, args);
  va_end(args);
  return written;
}

}  // extern "C"
