#pragma once

// Tesseract and Leptonica, with the OpenMP runtime and the thirty-odd libraries they bring (curl, libarchive, TLS,
// LDAP, image codecs), are opened on the first screen area read, not linked: every library linked is loaded before
// the app's first window, and every symbol the loader looks up walks them all. Only DesktopScreenTextCapture.cpp
// includes this.

#include <leptonica/allheaders.h>
#include <tesseract/capi.h>

// libgomp, under Tesseract.
extern "C" void omp_set_dynamic(int dynamic);

namespace quorvel::ocr {

#define QUORVEL_OCR_FUNCTIONS(X)                                                                                      \
    X(pixRead) X(pixGetWidth) X(pixGetHeight) X(pixDestroy) X(omp_set_dynamic) X(TessBaseAPICreate)                   \
    X(TessBaseAPIDelete) X(TessBaseAPIInit3) X(TessBaseAPIInit4) X(TessBaseAPIEnd)                                    \
    X(TessBaseAPIGetAvailableLanguagesAsVector) X(TessDeleteTextArray) X(TessBaseAPISetImage2)                        \
    X(TessBaseAPIRecognize) X(TessBaseAPIGetIterator) X(TessResultIteratorDelete) X(TessResultIteratorNext)           \
    X(TessResultIteratorGetUTF8Text) X(TessResultIteratorGetPageIteratorConst) X(TessPageIteratorBoundingBox)         \
    X(TessDeleteText)

struct Functions
{
#define QUORVEL_OCR_MEMBER(name) decltype(&::name) name = nullptr;
    QUORVEL_OCR_FUNCTIONS(QUORVEL_OCR_MEMBER)
#undef QUORVEL_OCR_MEMBER
};

// Opened once, from any thread; nothing when a library is missing (screen areas are then not read; said once in
// the log).
const Functions *functions();

} // namespace quorvel::ocr
