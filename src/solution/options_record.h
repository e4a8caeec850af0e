// The options record: a 90-byte counted value (its first byte, 89, counts the bytes after
// it) that every processed database stores under [2, 77] and the runtime engine carries.
//   offset  0   1  89
//   offset  1   1  0
//   offset  2   1  binding key length L, 0..31
//   offset  3  31  encoded binding key, L bytes used, the rest 0
//   offset 34   4  check sum of the key, unsigned, big-endian
//   offset 38   1  0
//   offset 39   1  kiosk mode, 0 or 1
//   offset 40   1  0
//   offset 41   1  primary flag: 1 only in the copy stored in the primary file
//   offset 42   8  About script id: length byte 0..7 and the id's bytes
//   offset 50   8  Help script id, the same form
//   offset 58   1  Scripts menu name length, 0..31
//   offset 59  31  Scripts menu name, engine character set
#pragma once

#include <cstdint>

inline constexpr int32_t kOptionsRecordLength = 90;
inline constexpr uint8_t kOptionsRecordCount = 89;
inline constexpr int32_t kRecordKeyLengthOffset = 2;
inline constexpr int32_t kRecordKeyOffset = 3;
inline constexpr int32_t kRecordKeyCapacity = 31;
inline constexpr int32_t kRecordCheckSumOffset = 34;
inline constexpr int32_t kRecordKioskOffset = 39;
inline constexpr int32_t kRecordPrimaryOffset = 41;
inline constexpr int32_t kRecordAboutIdOffset = 42;
inline constexpr int32_t kRecordHelpIdOffset = 50;
inline constexpr int32_t kScriptIdCapacity = 7;  // bytes of an id after its length byte
inline constexpr int32_t kRecordMenuNameOffset = 58;
inline constexpr int32_t kMenuNameCapacity = 31;
