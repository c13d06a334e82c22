/*
 * Cuts a font down to a list of glyphs with HarfBuzz and gathers what a PDF needs to embed the
 * result. The list goes into a subset input, the plan made from it tells each glyph's new number,
 * and running the plan gives the subset face whose bytes are copied out. A subset without glyf and
 * loca tables is taken as CFF and also yields a code for each glyph. A step that fails ends in an
 * empty result, with the HarfBuzz objects released by their owners.
 */
#include "app/documents/PDFRendererFontFile.h"

#include "app/documents/PDFRendererCffCodes.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <memory>

namespace ostrel::PDFRenderer {
namespace {

template <typename T, void (*destroy)(T*)>
struct Release {
    void operator()(T* p) const { destroy(p); }
};
using Blob = std::unique_ptr<hb_blob_t, Release<hb_blob_t, hb_blob_destroy>>;
using Face = std::unique_ptr<hb_face_t, Release<hb_face_t, hb_face_destroy>>;
using Input = std::unique_ptr<hb_subset_input_t, Release<hb_subset_input_t, hb_subset_input_destroy>>;
using Plan = std::unique_ptr<hb_subset_plan_t, Release<hb_subset_plan_t, hb_subset_plan_destroy>>;

// The view points into the blob held by `keep`, so it lasts until the next call with the same
// `keep`. An absent table gives an empty view.
std::string_view tableOf(hb_face_t* face, hb_tag_t tag, Blob& keep)
{
    keep.reset(hb_face_reference_table(face, tag));
    unsigned length = 0;
    const char* data = hb_blob_get_data(keep.get(), &length);
    return {data == nullptr ? "" : data, data == nullptr ? 0 : length};
}

// Reads big-endian, as OpenType stores numbers: the bytes FF 38 make 0xFF38, which is -200 when
// signed. A table too short for both bytes gives 0.
int int16At(std::string_view table, size_t at)
{
    if (table.size() < at + 2)
        return 0;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((static_cast<unsigned char>(table[at]) << 8) |
                                                                static_cast<unsigned char>(table[at + 1])));
}

// A PDF name's characters: printable ASCII but for the delimiters and the number sign.
std::string pdfName(std::string_view name)
{
    std::string out;
    for (const char c : name)
        if (c > 0x20 && c < 0x7F && std::string_view("()<>[]{}/%#").find(c) == std::string_view::npos)
            out += c;
    return out;
}

std::string postScriptName(hb_face_t* face)
{
    for (const hb_ot_name_id_t id : {HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_OT_NAME_ID_FULL_NAME, HB_OT_NAME_ID_FONT_FAMILY}) {
        char buffer[128];
        unsigned size = sizeof buffer;
        if (hb_ot_name_get_utf8(face, id, HB_LANGUAGE_INVALID, &size, buffer) == 0)
            continue;
        std::string name = pdfName(std::string_view(buffer, size));
        // A name left with no characters by pdfName() counts as absent, and the next kind of name
        // is tried.
        if (!name.empty())
            return name;
    }
    return "Font";
}

}  // namespace

std::optional<FontProgram> subsetFont(std::string_view file, unsigned index, std::span<const std::uint32_t> glyphs)
{
    if (file.empty() || file.size() > UINT32_MAX)
        return std::nullopt;
    // The blob borrows `file` without copying, so those bytes must stay in place until the
    // function returns.
    const Blob blob(hb_blob_create(file.data(), static_cast<unsigned>(file.size()), HB_MEMORY_MODE_READONLY, nullptr,
                                   nullptr));
    if (index >= hb_face_count(blob.get()))
        return std::nullopt;
    const Face face(hb_face_create(blob.get(), index));
    const unsigned count = hb_face_get_glyph_count(face.get());
    const unsigned upem = hb_face_get_upem(face.get());
    if (count == 0 || upem < 16 || upem > 16384)
        return std::nullopt;
    const Input input(hb_subset_input_create_or_fail());
    if (!input)
        return std::nullopt;
    hb_set_t* kept = hb_subset_input_glyph_set(input.get());
    for (const std::uint32_t glyph : glyphs) {
        if (glyph >= count)
            return std::nullopt;
        hb_set_add(kept, glyph);
    }
    // A PDF shows glyphs by number: it needs no layout tables, and no colour ones.
    hb_set_t* dropped = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char* tag : {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "kern", "morx", "mort", "feat", "DSIG",
                            "CBDT", "CBLC", "sbix", "COLR", "CPAL", "SVG ", "EBDT", "EBLC", "EBSC"})
        hb_set_add(dropped, hb_tag_from_string(tag, 4));
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
    const Plan plan(hb_subset_plan_create_or_fail(face.get(), input.get()));
    if (!plan)
        return std::nullopt;
    FontProgram program;
    const hb_map_t* renumbered = hb_subset_plan_old_to_new_glyph_mapping(plan.get());
    // The set holds a glyph once, but this walks the request, so a glyph asked for twice gets its
    // new number twice and program.glyphs stays parallel to `glyphs`.
    for (const std::uint32_t glyph : glyphs) {
        const hb_codepoint_t to = hb_map_get(renumbered, glyph);
        // The writer stores these numbers in two bytes.
        if (to == HB_MAP_VALUE_INVALID || to > 0xFFFF)
            return std::nullopt;
        program.glyphs.push_back(to);
    }
    const Face subset(hb_subset_plan_execute_or_fail(plan.get()));
    if (!subset)
        return std::nullopt;
    Blob keep;
    const bool glyf = !tableOf(subset.get(), HB_TAG('g', 'l', 'y', 'f'), keep).empty() &&
                      !tableOf(subset.get(), HB_TAG('l', 'o', 'c', 'a'), keep).empty();
    if (!glyf) {
        const auto codes = cffCodes(tableOf(subset.get(), HB_TAG('C', 'F', 'F', ' '), keep));
        if (!codes)
            return std::nullopt;
        // The codes are indexed by the glyph's number in the subset, not in the original face.
        for (const std::uint32_t glyph : program.glyphs) {
            if (glyph >= codes->size())
                return std::nullopt;
            program.codes.push_back((*codes)[glyph]);
        }
    }
    program.trueType = glyf;
    const Blob bytes(glyf ? hb_face_reference_blob(subset.get())
                          : hb_face_reference_table(subset.get(), HB_TAG('C', 'F', 'F', ' ')));
    unsigned length = 0;
    const char* data = hb_blob_get_data(bytes.get(), &length);
    if (data == nullptr || length == 0)
        return std::nullopt;
    program.data.assign(data, length);
    program.postScriptName = postScriptName(face.get());
    program.unitsPerEm = upem;
    // Taken from the uncut face: `head` holds xMin, yMin, xMax and yMax at offsets 36, 38, 40 and
    // 42.
    const std::string_view head = tableOf(face.get(), HB_TAG('h', 'e', 'a', 'd'), keep);
    for (size_t i = 0; i < 4; ++i)
        program.box[i] = int16At(head, 36 + 2 * i);
    return program;
}

std::optional<FontProgram> subsetFontFile(const std::string& path, unsigned index,
                                          std::span<const std::uint32_t> glyphs)
{
    // The blob holds the file's bytes for the whole call; subsetFont() copies what it returns, so
    // the result outlives them.
    const Blob file(hb_blob_create_from_file_or_fail(path.c_str()));
    if (!file)
        return std::nullopt;
    unsigned length = 0;
    const char* data = hb_blob_get_data(file.get(), &length);
    if (data == nullptr)
        return std::nullopt;
    return subsetFont(std::string_view(data, length), index, glyphs);
}

}  // namespace ostrel::PDFRenderer
