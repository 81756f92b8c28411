// Declarations of a subset of MATLAB's documented MEX C API (sizes as
// size_t, as mex builds by default), for compiling the MEX
// sources where no host's own mex.h is at hand: builds without Octave,
// cross builds and the Windows compile check. Nothing here can be linked; a
// MEX file is linked against the host's library.
#pragma once

#include <cstddef>

#if defined(_WIN32)
#define VORAL_MEX_DECL_EXPORT __declspec(dllexport)
#else
#define VORAL_MEX_DECL_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

typedef struct mxArray_tag mxArray;
typedef size_t mwSize;
typedef size_t mwIndex;
typedef ptrdiff_t mwSignedIndex;
typedef bool mxLogical;
typedef char16_t mxChar;

typedef enum {
  mxUNKNOWN_CLASS = 0,
  mxCELL_CLASS,
  mxSTRUCT_CLASS,
  mxLOGICAL_CLASS,
  mxCHAR_CLASS,
  mxVOID_CLASS,
  mxDOUBLE_CLASS,
  mxSINGLE_CLASS,
  mxINT8_CLASS,
  mxUINT8_CLASS,
  mxINT16_CLASS,
  mxUINT16_CLASS,
  mxINT32_CLASS,
  mxUINT32_CLASS,
  mxINT64_CLASS,
  mxUINT64_CLASS,
  mxFUNCTION_CLASS
} mxClassID;

typedef enum { mxREAL = 0, mxCOMPLEX } mxComplexity;

// The gateway every MEX file defines.
VORAL_MEX_DECL_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

// Errors, warnings and output. The error calls do not return to the caller.
void mexErrMsgTxt(const char* message);
void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...);
void mexWarnMsgTxt(const char* message);
void mexWarnMsgIdAndTxt(const char* identifier, const char* format, ...);
int mexPrintf(const char* format, ...);

// Classes and properties.
mxClassID mxGetClassID(const mxArray* array);
const char* mxGetClassName(const mxArray* array);
bool mxIsDouble(const mxArray* array);
bool mxIsSingle(const mxArray* array);
bool mxIsLogical(const mxArray* array);
bool mxIsChar(const mxArray* array);
bool mxIsNumeric(const mxArray* array);
bool mxIsComplex(const mxArray* array);
bool mxIsSparse(const mxArray* array);
bool mxIsEmpty(const mxArray* array);
bool mxIsScalar(const mxArray* array);

// Sizes.
size_t mxGetM(const mxArray* array);
size_t mxGetN(const mxArray* array);
size_t mxGetNumberOfElements(const mxArray* array);
mwSize mxGetNumberOfDimensions(const mxArray* array);
const mwSize* mxGetDimensions(const mxArray* array);
size_t mxGetElementSize(const mxArray* array);

// Data.
void* mxGetData(const mxArray* array);
double* mxGetPr(const mxArray* array);
mxLogical* mxGetLogicals(const mxArray* array);
mxChar* mxGetChars(const mxArray* array);
double mxGetScalar(const mxArray* array);
void mxSetData(mxArray* array, void* data);
void mxSetM(mxArray* array, mwSize m);
void mxSetN(mxArray* array, mwSize n);

// Creation and release.
mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity);
mxArray* mxCreateDoubleScalar(double value);
mxArray* mxCreateNumericMatrix(mwSize m, mwSize n, mxClassID classid, mxComplexity complexity);
mxArray* mxCreateUninitNumericMatrix(size_t m, size_t n, mxClassID classid,
                                     mxComplexity complexity);
mxArray* mxCreateNumericArray(mwSize ndim, const mwSize* dims, mxClassID classid,
                              mxComplexity complexity);
mxArray* mxCreateLogicalMatrix(mwSize m, mwSize n);
mxArray* mxCreateString(const char* text);
void mxDestroyArray(mxArray* array);

// Memory managed by the host.
void* mxMalloc(mwSize bytes);
void* mxCalloc(mwSize count, mwSize size);
void* mxRealloc(void* pointer, mwSize bytes);
void mxFree(void* pointer);

}  // extern "C"
