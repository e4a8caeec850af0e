// The welcome picture: the program's "SBITMAP" IDB_WELCOME_PICTURE, a Windows bitmap file
// (file header, information header, colour table, pixels), drawn at its own size with its
// top-left corner at the picture area's. Its sizes and offsets come from its own headers and are
// checked against the resource's size, so a damaged picture is simply not drawn.
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "resources/resource.h"

namespace {

constexpr size_t kFileHeaderSize = 14;

bool PictureLayout(const uint8_t* bytes, size_t size, const BITMAPINFO** info,
                   const void** pixels) {
  if (size < kFileHeaderSize + sizeof(BITMAPINFOHEADER) || bytes[0] != 'B' || bytes[1] != 'M') {
    return false;
  }
  uint32_t pixelOffset = 0;
  std::memcpy(&pixelOffset, bytes + 10, 4);
  BITMAPINFOHEADER header;
  std::memcpy(&header, bytes + kFileHeaderSize, sizeof header);
  if (header.biWidth <= 0 || header.biWidth > 4096 || header.biHeight == 0 ||
      header.biHeight > 4096 || header.biHeight < -4096 || header.biBitCount != 8) {
    return false;
  }
  const uint64_t stride = (static_cast<uint64_t>(header.biWidth) + 3) & ~3ull;
  const uint64_t rows =
      static_cast<uint64_t>(header.biHeight < 0 ? -header.biHeight : header.biHeight);
  if (pixelOffset < kFileHeaderSize + header.biSize || pixelOffset + stride * rows > size) {
    return false;
  }
  *info = reinterpret_cast<const BITMAPINFO*>(bytes + kFileHeaderSize);
  *pixels = bytes + pixelOffset;
  return true;
}

}  // namespace

void DrawWelcomePicture(HWND page, HDC dc) {
  HWND area = GetDlgItem(page, IDC_PICTURE_AREA);
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(IDB_WELCOME_PICTURE), "SBITMAP");
  if (area == nullptr || found == nullptr) {
    return;
  }
  HGLOBAL loaded = LoadResource(module, found);
  const auto* bytes =
      static_cast<const uint8_t*>(loaded != nullptr ? LockResource(loaded) : nullptr);
  const BITMAPINFO* info = nullptr;
  const void* pixels = nullptr;
  if (bytes == nullptr || !PictureLayout(bytes, SizeofResource(module, found), &info, &pixels)) {
    return;
  }
  RECT box = {};
  GetWindowRect(area, &box);
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&box), 2);
  const LONG width = info->bmiHeader.biWidth;
  const LONG height =
      info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
  SetDIBitsToDevice(dc, box.left, box.top, static_cast<DWORD>(width), static_cast<DWORD>(height), 0,
                    0, 0, static_cast<UINT>(height), pixels, info, DIB_RGB_COLORS);
}
