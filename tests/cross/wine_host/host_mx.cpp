// libmx.dll of the stand-in host: full, real, column-major arrays of the
// numeric, logical and char classes, and the host's allocator.
#include "mex.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

struct mxArray_tag {
  mxClassID classId = mxDOUBLE_CLASS;
  std::vector<mwSize> dims;
  void* data = nullptr;
};

namespace {

size_t elementSize(mxClassID id) {
  switch (id) {
    case mxLOGICAL_CLASS: return sizeof(mxLogical);
    case mxCHAR_CLASS: return sizeof(mxChar);
    case mxDOUBLE_CLASS: case mxINT64_CLASS: case mxUINT64_CLASS: return 8;
    case mxSINGLE_CLASS: case mxINT32_CLASS: case mxUINT32_CLASS: return 4;
    case mxINT16_CLASS: case mxUINT16_CLASS: return 2;
    case mxINT8_CLASS: case mxUINT8_CLASS: return 1;
    default: return 0;
  }
}

size_t count(const mxArray* a) {
  size_t n = 1;
  for (mwSize d : a->dims) n *= d;
  return n;
}

mxArray* create(mwSize ndim, const mwSize* dims, mxClassID id, bool zero) {
  auto* a = new mxArray_tag;
  a->classId = id;
  a->dims.assign(dims, dims + ndim);
  while (a->dims.size() < 2) a->dims.push_back(1);
  const size_t bytes = count(a) * elementSize(id);
  a->data = zero ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
  return a;
}

}  // namespace

extern "C" {

mxClassID mxGetClassID(const mxArray* a) { return a->classId; }
const char* mxGetClassName(const mxArray* a) {
  static const char* const names[] = {"unknown", "cell", "struct", "logical", "char", "void",
                                      "double", "single", "int8", "uint8", "int16", "uint16",
                                      "int32", "uint32", "int64", "uint64", "function_handle"};
  return names[a->classId];
}
bool mxIsDouble(const mxArray* a) { return a->classId == mxDOUBLE_CLASS; }
bool mxIsSingle(const mxArray* a) { return a->classId == mxSINGLE_CLASS; }
bool mxIsLogical(const mxArray* a) { return a->classId == mxLOGICAL_CLASS; }
bool mxIsChar(const mxArray* a) { return a->classId == mxCHAR_CLASS; }
bool mxIsNumeric(const mxArray* a) { return a->classId >= mxDOUBLE_CLASS && a->classId <= mxUINT64_CLASS; }
bool mxIsComplex(const mxArray*) { return false; }
bool mxIsSparse(const mxArray*) { return false; }
bool mxIsEmpty(const mxArray* a) { return count(a) == 0; }
bool mxIsScalar(const mxArray* a) { return count(a) == 1; }

size_t mxGetM(const mxArray* a) { return a->dims[0]; }
size_t mxGetN(const mxArray* a) {
  size_t n = 1;
  for (size_t i = 1; i < a->dims.size(); ++i) n *= a->dims[i];
  return n;
}
size_t mxGetNumberOfElements(const mxArray* a) { return count(a); }
mwSize mxGetNumberOfDimensions(const mxArray* a) { return a->dims.size(); }
const mwSize* mxGetDimensions(const mxArray* a) { return a->dims.data(); }
size_t mxGetElementSize(const mxArray* a) { return elementSize(a->classId); }

void* mxGetData(const mxArray* a) { return a->data; }
double* mxGetPr(const mxArray* a) { return static_cast<double*>(a->data); }
mxLogical* mxGetLogicals(const mxArray* a) { return static_cast<mxLogical*>(a->data); }
mxChar* mxGetChars(const mxArray* a) { return static_cast<mxChar*>(a->data); }
double mxGetScalar(const mxArray* a) {
  if (count(a) == 0) return 0.0;
  switch (a->classId) {
    case mxDOUBLE_CLASS: return *static_cast<const double*>(a->data);
    case mxSINGLE_CLASS: return *static_cast<const float*>(a->data);
    case mxLOGICAL_CLASS: return *static_cast<const mxLogical*>(a->data) ? 1.0 : 0.0;
    case mxCHAR_CLASS: return *static_cast<const mxChar*>(a->data);
    case mxINT32_CLASS: return *static_cast<const int*>(a->data);
    default: return 0.0;
  }
}
void mxSetData(mxArray* a, void* data) {
  std::free(a->data);
  a->data = data;
}
void mxSetM(mxArray* a, mwSize m) { a->dims[0] = m; }
void mxSetN(mxArray* a, mwSize n) {
  a->dims.resize(2);
  a->dims[1] = n;
}

mxArray* mxCreateNumericArray(mwSize ndim, const mwSize* dims, mxClassID id, mxComplexity) {
  return create(ndim, dims, id, true);
}
mxArray* mxCreateNumericMatrix(mwSize m, mwSize n, mxClassID id, mxComplexity) {
  const mwSize dims[] = {m, n};
  return create(2, dims, id, true);
}
mxArray* mxCreateUninitNumericMatrix(size_t m, size_t n, mxClassID id, mxComplexity) {
  const mwSize dims[] = {m, n};
  return create(2, dims, id, false);
}
mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity c) {
  return mxCreateNumericMatrix(m, n, mxDOUBLE_CLASS, c);
}
mxArray* mxCreateDoubleScalar(double value) {
  mxArray* a = mxCreateDoubleMatrix(1, 1, mxREAL);
  *mxGetPr(a) = value;
  return a;
}
mxArray* mxCreateLogicalMatrix(mwSize m, mwSize n) {
  return mxCreateNumericMatrix(m, n, mxLOGICAL_CLASS, mxREAL);
}
mxArray* mxCreateString(const char* text) {
  const size_t length = std::strlen(text);
  const mwSize dims[] = {1, length};
  mxArray* a = create(2, dims, mxCHAR_CLASS, true);
  for (size_t i = 0; i < length; ++i) mxGetChars(a)[i] = static_cast<unsigned char>(text[i]);
  return a;
}
void mxDestroyArray(mxArray* a) {
  if (!a) return;
  std::free(a->data);
  delete a;
}

void* mxMalloc(mwSize bytes) { return std::malloc(bytes ? bytes : 1); }
void* mxCalloc(mwSize n, mwSize size) { return std::calloc(n ? n : 1, size ? size : 1); }
void* mxRealloc(void* p, mwSize bytes) { return std::realloc(p, bytes ? bytes : 1); }
void mxFree(void* p) { std::free(p); }

}  // extern "C"
