// SHA-256 through OpenSSL's libcrypto (its EVP digest interface).
#include <openssl/evp.h>

#include "services/sha256.h"

Sha256::Sha256() {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  if (context == nullptr || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) {
    failed_ = true;
  }
  state_ = context;
}

Sha256::~Sha256() {
  EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(state_));
}

void Sha256::Update(const void* bytes, size_t count) {
  if (failed_ || count == 0) {
    return;
  }
  if (EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(state_), bytes, count) != 1) {
    failed_ = true;
  }
}

bool Sha256::Finish(uint8_t digest[kSha256Length]) {
  if (failed_) {
    return false;
  }
  unsigned int length = 0;
  failed_ = true;  // a second Finish has nothing left to give
  return EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(state_), digest, &length) == 1 &&
         length == kSha256Length;
}
