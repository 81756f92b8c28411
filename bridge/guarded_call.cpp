/*
 * Raises the host error that matches a failure; mexErrMsgIdAndTxt does not return, so the returns
 * after it are never reached.
 */
#include "bridge/guarded_call.h"

void reportFailure(Failure failure, const char* id) {
  switch (failure) {
    case Failure::none:
      return;
    case Failure::outOfMemory:
      mexErrMsgIdAndTxt(id, "Out of memory: the array is too large for this function.");
      return;
    case Failure::library:
      mexErrMsgIdAndTxt(id, "Internal error in the image library.");
      return;
  }
}
