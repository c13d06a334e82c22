/*
 * Brings text into Unicode's composed form (NFC) and compares strings by that form, so that
 * different spellings of the same character count as equal. Input that is ASCII or already
 * normalized is returned without being rewritten.
 */
#include "ostrelkit/base/Text.h"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <cstring>
#include <stdexcept>

namespace ostrel {
namespace {

// ICU owns the shared instance, so it is handed out by reference and must not be deleted.
const icu::Normalizer2& composer()
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* instance = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || !instance)
        throw std::runtime_error(std::string("Unicode normalization data is unavailable: ") + u_errorName(status));
    return *instance;
}

}  // namespace

std::string nfc(std::string_view utf8)
{
    if (isAscii(utf8))  // ASCII is always in NFC
        return std::string(utf8);
    const std::string valid = toValidUtf8(utf8);
    const icu::Normalizer2& normalizer = composer();
    UErrorCode status = U_ZERO_ERROR;
    if (normalizer.isNormalizedUTF8(valid, status) && U_SUCCESS(status))
        return valid;
    // ICU functions do nothing when handed a failed status, so an error from the check above must
    // be cleared before normalizing.
    status = U_ZERO_ERROR;
    std::string out;
    icu::StringByteSink<std::string> sink(&out, static_cast<int32_t>(valid.size()));
    normalizer.normalizeUTF8(0, valid, sink, nullptr, status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("Unicode normalization failed: ") + u_errorName(status));
    return out;
}

U16String nfc(U16View utf16)
{
    const icu::Normalizer2& normalizer = composer();
    // A read-only alias: no copy of the input.
    const icu::UnicodeString source(false, utf16.data(), static_cast<int32_t>(utf16.size()));
    UErrorCode status = U_ZERO_ERROR;
    if (normalizer.isNormalized(source, status) && U_SUCCESS(status))
        return U16String(utf16);
    status = U_ZERO_ERROR;
    const icu::UnicodeString out = normalizer.normalize(source, status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("Unicode normalization failed: ") + u_errorName(status));
    return U16String(out.getBuffer(), static_cast<size_t>(out.length()));
}

std::strong_ordering compareText(std::string_view a, std::string_view b)
{
    // UTF-8 byte order is code-point order, so the NFC forms compare as bytes.
    if (isAscii(a) && isAscii(b))
        return a.compare(b) <=> 0;
    return nfc(a).compare(nfc(b)) <=> 0;
}

// Identical bytes are settled without normalizing. Otherwise "e" plus U+0301 (65 CC 81) and "é"
// (C3 A9) both become C3 A9 and compare equal.
bool textEqual(std::string_view a, std::string_view b)
{
    return a == b || compareText(a, b) == 0;
}

}  // namespace ostrel
