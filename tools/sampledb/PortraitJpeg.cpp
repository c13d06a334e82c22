/*
 * Draws a head-and-shoulders picture from a few bytes and encodes it as a baseline colour JPEG
 * without an image library. portraitJpeg rounds the side to whole blocks and writes the header
 * segments; then, for each 8x8 block, it samples Portrait, converts the colours, applies the DCT,
 * quantizes and writes Huffman codes through BitWriter. The tables in the header and the codes in
 * the data come from the same constants and symbol list, and a decoder can read the file only
 * while the two agree.
 */
#include "tools/sampledb/PortraitJpeg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace ostrel::sample {
namespace {

constexpr int blockSide = 8;
constexpr int quantStep = 6;

// Every DC difference category (0 to 11) gets a four-bit code and every AC symbol (the
// end of block, a run of sixteen zeros, and each run 0-15 with a size 1-10) an eight-bit
// code. Plain fixed-length tables keep the writer short; the files are a little larger
// than with tuned tables.
constexpr int dcCodeLength = 4;
// Twelve of the sixteen four-bit codes are used, so the all-ones code, which JPEG reserves, stays
// free.
constexpr int dcSymbols = 12;
constexpr int acCodeLength = 8;

std::vector<uint8_t> acSymbols()
{
    // The order fixes the codes, as a symbol's code is its index: end of block is 0 and the run of
    // sixteen zeros is 1. The 162 symbols stay clear of the reserved code 255.
    std::vector<uint8_t> symbols = {0x00, 0xF0};
    for (int run = 0; run < 16; ++run)
        for (int size = 1; size <= 10; ++size)
            symbols.push_back(static_cast<uint8_t>(run << 4 | size));
    return symbols;
}

// The position in an 8x8 block of each coefficient in zig-zag order.
std::array<int, 64> zigZag()
{
    std::array<int, 64> order{};
    int n = 0;
    for (int diagonal = 0; diagonal < 2 * blockSide - 1; ++diagonal) {
        // low and high bound the rows that the diagonal crosses inside the block. The resulting
        // order begins 0, 1, 8, 16, 9, 2.
        const int low = std::max(0, diagonal - blockSide + 1);
        const int high = std::min(diagonal, blockSide - 1);
        for (int step = 0; step <= high - low; ++step) {
            // Odd diagonals run down the rows, even ones up.
            const int row = diagonal % 2 == 1 ? low + step : high - step;
            order[static_cast<size_t>(n++)] = row * blockSide + (diagonal - row);
        }
    }
    return order;
}

// Packs codes into bytes, highest bit first, at the end of a vector it only refers to. Nothing
// else may append to that vector between the first put and finish, or those bytes would land
// inside the coded data.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}

    void put(uint32_t bits, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            byte_ = static_cast<uint8_t>(byte_ << 1 | ((bits >> i) & 1));
            if (++filled_ == 8)
                flushByte();
        }
    }

    void finish()
    {
        // Pads the last byte with ones, as JPEG asks; data that ends on a byte boundary gets
        // nothing added.
        while (filled_ != 0)
            put(1, 1);
    }

private:
    void flushByte()
    {
        out_.push_back(byte_);
        // In coded data 0xFF announces a marker, so a real 0xFF byte is followed by a zero that
        // the decoder drops.
        if (byte_ == 0xFF)
            out_.push_back(0x00);
        byte_ = 0;
        filled_ = 0;
    }

    std::vector<uint8_t>& out_;
    uint8_t byte_ = 0;
    int filled_ = 0;
};

int category(int value)
{
    // Counts the bits of the magnitude: 0 gives 0, 1 and -1 give 1, 5 and -5 give 3.
    int magnitude = std::abs(value);
    int bits = 0;
    while (magnitude != 0) {
        magnitude >>= 1;
        ++bits;
    }
    return bits;
}

uint32_t extraBits(int value, int bits)
{
    // A negative value is moved up so that its top bit is 0, which tells the decoder the sign. In
    // three bits 5 is 101, while -5 becomes 2, or 010. bits must be category(value).
    return static_cast<uint32_t>(value >= 0 ? value : value + (1 << bits) - 1);
}

void putMarker(std::vector<uint8_t>& out, uint8_t marker, const std::vector<uint8_t>& body)
{
    out.push_back(0xFF);
    out.push_back(marker);
    // The length counts its own two bytes but not the marker: the 14 bytes of the JFIF segment
    // give 16.
    const size_t length = body.size() + 2;
    out.push_back(static_cast<uint8_t>(length >> 8));
    out.push_back(static_cast<uint8_t>(length & 0xFF));
    out.insert(out.end(), body.begin(), body.end());
}

struct Rgb {
    double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb colourOf(uint8_t hueByte, uint8_t shadeByte, double lightness)
{
    // Dividing by 256 rather than 255 keeps hue below 6, the number of wheel entries. Byte 128
    // gives hue 3 and x 1, which is cyan.
    const double hue = hueByte / 256.0 * 6;
    const double x = 1 - std::abs(std::fmod(hue, 2.0) - 1);
    const std::array<Rgb, 6> wheel = {Rgb{1, x, 0}, Rgb{x, 1, 0}, Rgb{0, 1, x}, Rgb{0, x, 1}, Rgb{x, 0, 1}, Rgb{1, 0, x}};
    const Rgb pure = wheel[static_cast<size_t>(hue) % 6];
    const double saturation = 0.35 + shadeByte / 255.0 * 0.4;
    const Rgb grey{0.5, 0.5, 0.5};
    // Saturation is at most 0.75, so the channels stay between 0.125 and 0.875 and need no
    // clamping for a lightness up to 1.
    const Rgb tinted = mix(grey, pure, saturation);
    return {tinted.r * lightness * 255, tinted.g * lightness * 255, tinted.b * lightness * 255};
}

// The picture itself: a vertical wash behind a round head over rounded shoulders.
class Portrait {
public:
    Portrait(std::span<const uint8_t> looks, int side) : side_(side)
    {
        // Fewer than six bytes are reused in turn and an empty span yields a constant, so looks
        // may have any length.
        const auto at = [&](size_t i) { return looks.empty() ? uint8_t{0x5A} : looks[i % looks.size()]; };
        top_ = colourOf(at(0), at(1), 0.95);
        bottom_ = colourOf(at(0), at(1), 0.55);
        figure_ = colourOf(at(2), at(3), 0.85);
        headRadius_ = side * (0.17 + at(4) / 255.0 * 0.06);
        headX_ = side * (0.45 + at(5) / 255.0 * 0.1);
    }

    Rgb at(int x, int y) const
    {
        const double fx = x + 0.5;
        const double fy = y + 0.5;
        const double headY = side_ * 0.4;
        const double dx = fx - headX_;
        const double dy = fy - headY;
        if (dx * dx + dy * dy <= headRadius_ * headRadius_)
            return figure_;
        // The shoulders are a circle centred below the picture, with its top at 0.63 of the
        // height. The head ends between 0.57 and 0.63, so the two at most touch.
        const double shouldersY = side_ * 1.05;
        const double sx = (fx - headX_) / (side_ * 0.42);
        const double sy = (fy - shouldersY) / (side_ * 0.42);
        if (sx * sx + sy * sy <= 1)
            return mix(figure_, bottom_, 0.25);
        return mix(top_, bottom_, fy / side_);
    }

private:
    int side_;
    Rgb top_{}, bottom_{}, figure_{};
    double headRadius_ = 0;
    double headX_ = 0;
};

// The 8x8 forward DCT, done as two passes of the one-dimensional transform.
std::array<double, 64> transform(const std::array<double, 64>& samples)
{
    // Built once, on the first call. The scaling makes a flat block of value s come out as 8 * s
    // in the first coefficient and about zero elsewhere.
    static const auto basis = [] {
        std::array<double, 64> table{};
        for (int u = 0; u < blockSide; ++u)
            for (int x = 0; x < blockSide; ++x)
                table[static_cast<size_t>(u * blockSide + x)] =
                    (u == 0 ? std::numbers::sqrt2 / 2 : 1.0) / 2 * std::cos((2 * x + 1) * u * std::numbers::pi / 16);
        return table;
    }();
    std::array<double, 64> rows{};
    for (int y = 0; y < blockSide; ++y)
        for (int u = 0; u < blockSide; ++u) {
            double sum = 0;
            for (int x = 0; x < blockSide; ++x)
                sum += basis[static_cast<size_t>(u * blockSide + x)] * samples[static_cast<size_t>(y * blockSide + x)];
            rows[static_cast<size_t>(y * blockSide + u)] = sum;
        }
    std::array<double, 64> out{};
    // The second pass runs down the columns. The vertical frequency is the row of the result,
    // which is the layout zigZag assumes.
    for (int u = 0; u < blockSide; ++u)
        for (int v = 0; v < blockSide; ++v) {
            double sum = 0;
            for (int y = 0; y < blockSide; ++y)
                sum += basis[static_cast<size_t>(v * blockSide + y)] * rows[static_cast<size_t>(y * blockSide + u)];
            out[static_cast<size_t>(v * blockSide + u)] = sum;
        }
    return out;
}

}  // namespace

std::vector<uint8_t> portraitJpeg(std::span<const uint8_t> looks, int side)
{
    // Rounds down to whole blocks but not below one: 100 becomes 96 and 5 becomes 8. The header
    // holds the side in two bytes, so it must stay below 65536.
    side = std::max(blockSide, side / blockSide * blockSide);
    const Portrait portrait(looks, side);
    const std::vector<uint8_t> acTable = acSymbols();
    const std::array<int, 64> order = zigZag();

    std::vector<uint8_t> out = {0xFF, 0xD8};
    putMarker(out, 0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
    std::vector<uint8_t> quant = {0x00};
    quant.insert(quant.end(), 64, static_cast<uint8_t>(quantStep));
    putMarker(out, 0xDB, quant);
    const auto high = static_cast<uint8_t>(side >> 8);
    const auto low = static_cast<uint8_t>(side & 0xFF);
    // Height comes before width. All three components are sampled 1x1 with quantization table 0,
    // so the scan holds one block of each in turn.
    putMarker(out, 0xC0, {8, high, low, high, low, 3, 1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0});
    std::vector<uint8_t> tables = {0x00};
    // A Huffman table starts with the number of codes of each length from 1 to 16, followed by the
    // symbols; here a single length has any.
    for (int length = 1; length <= 16; ++length)
        tables.push_back(length == dcCodeLength ? dcSymbols : 0);
    for (int symbol = 0; symbol < dcSymbols; ++symbol)
        tables.push_back(static_cast<uint8_t>(symbol));
    tables.push_back(0x10);
    for (int length = 1; length <= 16; ++length)
        tables.push_back(length == acCodeLength ? static_cast<uint8_t>(acTable.size()) : 0);
    tables.insert(tables.end(), acTable.begin(), acTable.end());
    putMarker(out, 0xC4, tables);
    putMarker(out, 0xDA, {3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0});

    // A symbol's code is its place in its table (canonical codes of one length).
    std::array<uint32_t, 256> acCode{};
    for (size_t i = 0; i < acTable.size(); ++i)
        acCode[acTable[i]] = static_cast<uint32_t>(i);

    BitWriter bits(out);
    // A block's DC value is coded as the difference from the previous block of the same component,
    // starting from 0.
    std::array<int, 3> previousDc{};
    std::array<std::array<double, 64>, 3> planes{};
    for (int blockY = 0; blockY < side; blockY += blockSide)
        for (int blockX = 0; blockX < side; blockX += blockSide) {
            for (int y = 0; y < blockSide; ++y)
                for (int x = 0; x < blockSide; ++x) {
                    const Rgb c = portrait.at(blockX + x, blockY + y);
                    const auto i = static_cast<size_t>(y * blockSide + x);
                    // Brightness is shifted by 128 to centre it on zero. The two colour
                    // differences are centred already, so their usual offset is left out.
                    planes[0][i] = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b - 128;
                    planes[1][i] = -0.168736 * c.r - 0.331264 * c.g + 0.5 * c.b;
                    planes[2][i] = 0.5 * c.r - 0.418688 * c.g - 0.081312 * c.b;
                }
            for (size_t component = 0; component < 3; ++component) {
                const std::array<double, 64> coefficients = transform(planes[component]);
                std::array<int, 64> quantized{};
                // Coefficients stay within about 1024 of zero, so quantized ones stay within 171.
                // An AC value then needs at most eight bits and a DC difference nine, both covered
                // by the tables.
                for (size_t i = 0; i < 64; ++i)
                    quantized[i] = static_cast<int>(std::lround(coefficients[static_cast<size_t>(order[i])] / quantStep));
                const int difference = quantized[0] - previousDc[component];
                previousDc[component] = quantized[0];
                const int dcBits = category(difference);
                bits.put(static_cast<uint32_t>(dcBits), dcCodeLength);
                bits.put(extraBits(difference, dcBits), dcBits);
                int run = 0;
                for (size_t i = 1; i < 64; ++i) {
                    if (quantized[i] == 0) {
                        ++run;
                        continue;
                    }
                    // The symbol has four bits for the run, so longer runs are broken up. Twenty
                    // zeros before a 3 become 0xF0, then 0x42 with the extra bits 11.
                    for (; run > 15; run -= 16)
                        bits.put(acCode[0xF0], acCodeLength);
                    const int acBits = category(quantized[i]);
                    bits.put(acCode[static_cast<size_t>(run << 4 | acBits)], acCodeLength);
                    bits.put(extraBits(quantized[i], acBits), acBits);
                    run = 0;
                }
                // One code stands for all trailing zeros. When the last coefficient is nonzero the
                // block is already complete and the code must be left out.
                if (run > 0)
                    bits.put(acCode[0x00], acCodeLength);
            }
        }
    // The end marker has to start on a byte boundary, so the last partial byte is written out
    // first.
    bits.finish();
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

}  // namespace ostrel::sample
