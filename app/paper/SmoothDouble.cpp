#include "app/paper/SmoothDouble.h"

#include <algorithm>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define OSTREL_EIGHT_LANES 1
#endif

namespace ostrel::SmoothDouble {

namespace {

// Red and blue, or alpha and green once shifted down, each in its own half of a word.
constexpr quint32 channelPairs = 0x00ff00ffu;

// The engine samples a doubled image a 256th of a source pixel up and to the left of each
// new pixel's centre, so a new pixel that leans towards the row or column before it takes
// 65 parts of 256 from there and 191 from its own, and one that leans towards the one after
// it takes 63 from there and 193 from its own. Channel by channel, rounded down, two
// channels at a time, as the engine does.
template <quint32 farWeight>
inline quint32 mix(quint32 far, quint32 near)
{
    constexpr quint32 nearWeight = 256 - farWeight;
    const quint32 rb = (((far & channelPairs) * farWeight + (near & channelPairs) * nearWeight) >> 8) & channelPairs;
    const quint32 ag =
        ((((far >> 8) & channelPairs) * farWeight + ((near >> 8) & channelPairs) * nearWeight) >> 8) & channelPairs;
    return rb | (ag << 8);
}

constexpr quint32 backWeight = 65;
constexpr quint32 aheadWeight = 63;

#if defined(__SSE2__)
// The same for four pixels: no sum passes 255 × 256, so sixteen bits a channel hold it.
template <quint32 farWeight>
inline __m128i mix4(__m128i far, __m128i near)
{
    const __m128i pairs = _mm_set1_epi32(static_cast<int>(channelPairs));
    const __m128i farPart = _mm_set1_epi16(static_cast<short>(farWeight));
    const __m128i nearPart = _mm_set1_epi16(static_cast<short>(256 - farWeight));
    const __m128i rb = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(far, pairs), farPart),
                                     _mm_mullo_epi16(_mm_and_si128(near, pairs), nearPart));
    const __m128i ag = _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(far, 8), farPart),
                                     _mm_mullo_epi16(_mm_srli_epi16(near, 8), nearPart));
    return _mm_or_si128(_mm_srli_epi16(rb, 8), _mm_andnot_si128(pairs, ag));
}
#endif

#if defined(OSTREL_EIGHT_LANES)
// Eight pixels at a time, on processors that have the instructions for it.
template <quint32 farWeight>
__attribute__((target("avx2"))) inline __m256i mix8(__m256i far, __m256i near)
{
    const __m256i pairs = _mm256_set1_epi32(static_cast<int>(channelPairs));
    const __m256i farPart = _mm256_set1_epi16(static_cast<short>(farWeight));
    const __m256i nearPart = _mm256_set1_epi16(static_cast<short>(256 - farWeight));
    const __m256i rb = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(far, pairs), farPart),
                                        _mm256_mullo_epi16(_mm256_and_si256(near, pairs), nearPart));
    const __m256i ag = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(far, 8), farPart),
                                        _mm256_mullo_epi16(_mm256_srli_epi16(near, 8), nearPart));
    return _mm256_or_si256(_mm256_srli_epi16(rb, 8), _mm256_andnot_si256(pairs, ag));
}

// mixRow's and doubleAcross's pixels in groups of eight; each returns how many it did.
template <quint32 farWeight>
__attribute__((target("avx2"))) int mixRow8(const quint32* far, const quint32* near, quint32* out, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(far + i));
        const __m256i n = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(near + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), mix8<farWeight>(f, n));
    }
    return i;
}

__attribute__((target("avx2"))) int doubleAcross8(const quint32* row, quint32* out, int width)
{
    int i = 0;
    for (; i + 8 <= width; i += 8) {
        const __m256i left = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i));
        const __m256i centre = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i + 1));
        const __m256i right = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i + 2));
        const __m256i leftward = mix8<backWeight>(left, centre);
        const __m256i rightward = mix8<aheadWeight>(right, centre);
        // Interleaved within each half of the register, then the halves put in order.
        const __m256i low = _mm256_unpacklo_epi32(leftward, rightward);
        const __m256i high = _mm256_unpackhi_epi32(leftward, rightward);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i), _mm256_permute2x128_si256(low, high, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i + 8), _mm256_permute2x128_si256(low, high, 0x31));
    }
    return i;
}

bool eightLanes()
{
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}
#endif

// `out[i]` = mix<farWeight>(far[i], near[i]) for `count` pixels.
template <quint32 farWeight>
void mixRow(const quint32* far, const quint32* near, quint32* out, int count, Lanes lanes)
{
    int i = 0;
#if defined(OSTREL_EIGHT_LANES)
    if (lanes == Lanes::widest && eightLanes())
        i = mixRow8<farWeight>(far, near, out, count);
#endif
#if defined(__SSE2__)
    if (lanes != Lanes::one) {
        for (; i + 4 <= count; i += 4) {
            const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(far + i));
            const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(near + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), mix4<farWeight>(f, n));
        }
    }
#endif
    for (; i < count; ++i)
        out[i] = mix<farWeight>(far[i], near[i]);
}

// One row doubled across: `row` holds `width` pixels with one more copy of its first and of
// its last on either side; pixel i becomes out[2i], leaning to its left neighbour, and
// out[2i + 1], leaning to its right one.
void doubleAcross(const quint32* row, quint32* out, int width, Lanes lanes)
{
    int i = 0;
#if defined(OSTREL_EIGHT_LANES)
    if (lanes == Lanes::widest && eightLanes())
        i = doubleAcross8(row, out, width);
#endif
#if defined(__SSE2__)
    if (lanes != Lanes::one) {
        for (; i + 4 <= width; i += 4) {
            const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
            const __m128i centre = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i + 1));
            const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i + 2));
            const __m128i leftward = mix4<backWeight>(left, centre);
            const __m128i rightward = mix4<aheadWeight>(right, centre);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi32(leftward, rightward));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 4), _mm_unpackhi_epi32(leftward, rightward));
        }
    }
#endif
    for (; i < width; ++i) {
        out[2 * i] = mix<backWeight>(row[i], row[i + 1]);
        out[2 * i + 1] = mix<aheadWeight>(row[i + 2], row[i + 1]);
    }
}

}  // namespace

int rowsInto(const QImage& image, int top, QImage& out, Lanes lanes)
{
    if (image.isNull() || image.format() != QImage::Format_ARGB32_Premultiplied ||
        out.format() != QImage::Format_ARGB32_Premultiplied || out.width() != 2 * image.width() || top < 0)
        return 0;
    const int width = image.width();
    const int height = image.height();
    const int count = std::clamp(2 * height - top, 0, out.height());
    const auto line = [&](int y) {
        return reinterpret_cast<const quint32*>(image.constScanLine(std::clamp(y, 0, height - 1)));
    };
    // A row mixed down, with its edge pixels repeated once on either side.
    std::vector<quint32> mixed(static_cast<size_t>(width) + 2);
    for (int row = 0; row < count; ++row) {
        // Each row of the image becomes two, the upper leaning to the row above, the lower
        // to the row below.
        const int y = (top + row) / 2;
        if ((top + row) % 2 == 0)
            mixRow<backWeight>(line(y - 1), line(y), mixed.data() + 1, width, lanes);
        else
            mixRow<aheadWeight>(line(y + 1), line(y), mixed.data() + 1, width, lanes);
        mixed.front() = mixed[1];
        mixed.back() = mixed[static_cast<size_t>(width)];
        doubleAcross(mixed.data(), reinterpret_cast<quint32*>(out.scanLine(row)), width, lanes);
    }
    return count;
}

QImage of(const QImage& image, Lanes lanes)
{
    if (image.isNull() || image.format() != QImage::Format_ARGB32_Premultiplied)
        return {};
    QImage doubled(image.size() * 2, QImage::Format_ARGB32_Premultiplied);
    if (doubled.isNull())
        return {};
    doubled.setDevicePixelRatio(image.devicePixelRatio() * 2);
    rowsInto(image, 0, doubled, lanes);
    return doubled;
}

}  // namespace ostrel::SmoothDouble
