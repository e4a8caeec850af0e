#include "builder/runtime/payload_table.h"

namespace {

using enum PayloadNaming;

// The file names are those the stand-in runtime expects beside its executable: its program
// libraries, the system run-time libraries it was built against, the spelling checker with
// its dictionaries, the XML and XSLT libraries with their helpers, and its help file.
constexpr PayloadEntry kPayloadTable[kPayloadCount] = {
    {1, kSolutionExecutable, nullptr, 4, true},      {2, kUserLibrary, nullptr, 5, true},
    {3, kFixedName, "QBRCORE.DLL", 6, false},        {4, kFixedName, "QBRDB.DLL", 7, false},
    {5, kFixedName, "QBRTEXT.DLL", 8, false},        {6, kFixedName, "QBRPRINT.DLL", 9, false},
    {7, kFixedName, "QBRCALC.DLL", 10, false},       {8, kFixedName, "QBRSORT.DLL", 11, false},
    {9, kFixedName, "QBRIMAGE.DLL", 12, false},      {10, kFixedName, "QBRIMPRT.DLL", 13, false},
    {11, kFixedName, "QBREXPRT.DLL", 14, false},     {12, kFixedName, "QBRSCRPT.DLL", 15, false},
    {13, kFixedName, "QBRLAYOT.DLL", 16, false},     {14, kFixedName, "QBRNET.DLL", 17, false},
    {15, kFixedName, "ZRTL70.DLL", 18, false},       {16, kFixedName, "ZRTLP70.DLL", 19, false},
    {17, kFixedName, "ZMATH70.DLL", 20, false},      {18, kFixedName, "ZLOCAL70.DLL", 21, false},
    {19, kFixedName, "QBSPELL.DLL", 22, false},      {20, kFixedName, "English.qdc", 22, false},
    {21, kFixedName, "User.qdu", 22, false},         {22, kFixedName, "QBXML.DLL", 22, false},
    {23, kFixedName, "QBXSLT.DLL", 22, false},       {24, kFixedName, "QBXPATH.DLL", 22, false},
    {25, kFixedName, "QBICONV.DLL", 22, false},      {26, kFixedName, "QBZIP.DLL", 22, false},
    {27, kFixedName, "QBRES.DLL", 22, false},        {28, kFixedName, "QBFONTS.DLL", 22, false},
    {29, kFixedName, "QBRLANG.DLL", 22, false},      {30, kFixedName, "QBDRIVER.DLL", 22, false},
    {31, kFixedName, "Runtime Help.qhp", 22, false},
};

}  // namespace

const PayloadEntry* FindPayloadEntry(int16_t resource) {
  if (resource < 1 || resource > kPayloadCount) {
    return nullptr;
  }
  return &kPayloadTable[resource - 1];
}
