#include "stamped_values.h"

// The placeholders live in writable data and are read through volatile lvalues, so that the
// compiler neither folds them into the code that reads them nor merges equal ones. Each
// 31-character placeholder starts with its marker; the filling after it repeats no marker.
namespace {

#define ZUZ_STAMP __attribute__((used))

ZUZ_STAMP volatile char gSolutionNameHeld[kStampedNameSize] = "UFSN567890abcdefghijklmnopqrstu";
ZUZ_STAMP volatile char gSolutionName[kStampedNameSize] = "UFSNN6789abcdefghijklmnopqrstuv";
ZUZ_STAMP volatile char gPrimaryFile[kStampedNameSize] = "UFSS56789abcdefghijklmnopqrstuv";
ZUZ_STAMP volatile char gUserLibrary[11] = "QBRSRC.DLL";
ZUZ_STAMP volatile char gExtension[5] = ".USR";
ZUZ_STAMP volatile char gExtensionLower[5] = ".usr";
ZUZ_STAMP volatile char16_t gWideExtension[5] = u".USR";
ZUZ_STAMP volatile char16_t gWideExtensionLower[5] = u".usr";
ZUZ_STAMP volatile char16_t gWideName[kStampedNameSize] = u"UFSN567890abcdefghijklmnopqrstu";
ZUZ_STAMP volatile char16_t gWideNameBlank[kStampedNameSize] = u"UFSB567890abcdefghijklmnopqrstu";
// The options record's layout with a four-character binding key "UFST".
ZUZ_STAMP volatile uint8_t gOptionsRecord[kStampedRecordSize] = {89,  0,   4, 'U', 'F',
                                                                 'S', 'T', 0, 0,   0};

#undef ZUZ_STAMP

template <typename Out, typename In, int N>
void CopyVolatile(Out* out, volatile In (&in)[N]) {
  for (int i = 0; i < N; ++i) {
    out[i] = static_cast<Out>(in[i]);
  }
}

}  // namespace

void ReadStampedValues(StampedValues* values) {
  CopyVolatile(values->solutionNameHeld, gSolutionNameHeld);
  CopyVolatile(values->solutionName, gSolutionName);
  CopyVolatile(values->primaryFile, gPrimaryFile);
  CopyVolatile(values->userLibrary, gUserLibrary);
  CopyVolatile(values->extension, gExtension);
  CopyVolatile(values->extensionLower, gExtensionLower);
  CopyVolatile(values->wideExtension, gWideExtension);
  CopyVolatile(values->wideExtensionLower, gWideExtensionLower);
  CopyVolatile(values->wideName, gWideName);
  CopyVolatile(values->wideNameBlank, gWideNameBlank);
  CopyVolatile(values->optionsRecord, gOptionsRecord);
}
