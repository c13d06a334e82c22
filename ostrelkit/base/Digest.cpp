/*
 * Computes SHA-256 digests and HMACs through OpenSSL and writes bytes as hexadecimal text. The
 * one-shot digest feeds the piecewise one a single time, while the HMAC calls the library
 * directly. A failure in the piecewise digest is remembered and shows only when it is finished;
 * the one-shot functions turn failure into an exception.
 */
#include "ostrelkit/base/Digest.h"

#include "ostrelkit/base/Hex.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <mutex>
#include <stdexcept>

namespace ostrel::Digest {
namespace {

// The library's own exit handler frees state that each thread's exit still reads; a worker
// thread ending after it crashes the process. The first initialisation decides, so every
// entry point here goes through this one.
void prepareLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr); });
}

}  // namespace

struct Sha256::State {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context{nullptr, &EVP_MD_CTX_free};
    bool failed = false;
};

Sha256::Sha256() : state_(std::make_unique<State>())
{
    prepareLibrary();
    state_->context.reset(EVP_MD_CTX_new());
    // A null context is caught before the init call could use it. Construction itself does not
    // report either failure: later adds do nothing and finish() returns nothing.
    state_->failed = !state_->context || EVP_DigestInit_ex(state_->context.get(), EVP_sha256(), nullptr) != 1;
}

// Defined here because destroying the unique_ptr needs the complete State, which the header only
// declares.
Sha256::~Sha256() = default;

void Sha256::add(std::string_view bytes)
{
    if (!state_->failed)
        state_->failed = EVP_DigestUpdate(state_->context.get(), bytes.data(), bytes.size()) != 1;
}

// Call once, after the last add(): OpenSSL takes no more data into a finalised context.
std::optional<Sha256Bytes> Sha256::finish()
{
    Sha256Bytes out{};
    unsigned int length = 0;
    if (state_->failed || EVP_DigestFinal_ex(state_->context.get(), out.data(), &length) != 1 || length != out.size())
        return std::nullopt;
    return out;
}

Sha256Bytes sha256(std::string_view bytes)
{
    Sha256 digest;
    digest.add(bytes);
    if (const auto out = digest.finish())
        return *out;
    throw std::runtime_error("SHA-256 failed.");
}

Sha256Bytes hmacSha256(std::span<const uint8_t> key, std::string_view bytes)
{
    prepareLibrary();
    Sha256Bytes out{};
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(bytes.data()),
             bytes.size(), out.data(), &length) == nullptr || length != out.size())
        throw std::runtime_error("HMAC-SHA256 failed.");
    return out;
}

std::string hex(std::span<const uint8_t> bytes)
{
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const uint8_t byte : bytes)
        appendHexByte(text, byte);
    return text;
}

}  // namespace ostrel::Digest
