// SHA-256 through the CNG API: an algorithm provider and a hash object per digest. MinGW's
// headers lack the pseudo-handle form (BCRYPT_SHA256_ALG_HANDLE with BCryptHash), so the
// provider is opened the long way.
#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <new>

#include "services/sha256.h"

namespace {

struct CngHash {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
};

bool Succeeded(NTSTATUS status) {
  return status >= 0;
}

}  // namespace

Sha256::Sha256() {
  auto* cng = new (std::nothrow) CngHash;
  state_ = cng;
  if (cng == nullptr ||
      !Succeeded(
          BCryptOpenAlgorithmProvider(&cng->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) ||
      !Succeeded(BCryptCreateHash(cng->algorithm, &cng->hash, nullptr, 0, nullptr, 0, 0))) {
    failed_ = true;
  }
}

Sha256::~Sha256() {
  auto* cng = static_cast<CngHash*>(state_);
  if (cng == nullptr) {
    return;
  }
  if (cng->hash != nullptr) {
    BCryptDestroyHash(cng->hash);
  }
  if (cng->algorithm != nullptr) {
    BCryptCloseAlgorithmProvider(cng->algorithm, 0);
  }
  delete cng;
}

void Sha256::Update(const void* bytes, size_t count) {
  auto* cng = static_cast<CngHash*>(state_);
  // BCryptHashData takes at most 4 GiB a call.
  const auto* at = static_cast<const uint8_t*>(bytes);
  while (!failed_ && count > 0) {
    const ULONG part = count > 0x40000000u ? 0x40000000u : static_cast<ULONG>(count);
    if (!Succeeded(BCryptHashData(cng->hash, const_cast<PUCHAR>(at), part, 0))) {
      failed_ = true;
    }
    at += part;
    count -= part;
  }
}

bool Sha256::Finish(uint8_t digest[kSha256Length]) {
  if (failed_) {
    return false;
  }
  failed_ = true;  // a second Finish has nothing left to give
  auto* cng = static_cast<CngHash*>(state_);
  return Succeeded(BCryptFinishHash(cng->hash, digest, static_cast<ULONG>(kSha256Length), 0));
}
