/*
 * Turns a property list written by NSKeyedArchiver into a tree of ArchiveValue. decodeRoot parses
 * the payload with libplist, checks the outer keys and hands the root reference to a Walker, which
 * follows references through the $objects table and builds values recursively. The path marks and
 * the value counter are shared by the whole recursion and, with the depth, bound it. A problem met
 * on the walk is thrown as Undecodable and caught in decodeRoot, so a failure never yields a
 * partly built tree.
 */
#include "ostrelkit/archives/KeyedArchive.h"

#include <plist/plist.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

namespace ostrel {
namespace {

// Ends a decode: the payload is not an archive this reader accepts.
struct Undecodable {};

// Selects the branch of Walker::instance that decodes an object. A number has its own case
// although instance rejects it, because plain numbers arrive as property list scalars.
enum class Decoded { dictionary, array, string, number, data, url, placeholder };

// Matches exact names only. Mutable subclasses are left to classOf, apart from
// NSMutableAttributedString, which is listed here because classOf ignores placeholders when it
// searches a class chain.
std::optional<Decoded> allowedClass(std::string_view name)
{
    if (name == "NSDictionary")
        return Decoded::dictionary;
    if (name == "NSArray")
        return Decoded::array;
    if (name == "NSString")
        return Decoded::string;
    if (name == "NSNumber")
        return Decoded::number;
    if (name == "NSData")
        return Decoded::data;
    if (name == "NSURL")
        return Decoded::url;
    if (name == "NSUUID" || name == "NSDate" || name == "NSValue" || name == "NSAttributedString" ||
        name == "NSMutableAttributedString")
        return Decoded::placeholder;
    return std::nullopt;
}

// Freeing the top node frees the tree below it, so this may own only the parsed root, never a node
// fetched from a dictionary or array.
struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};

// The pointer from libplist belongs to the node, so the text is copied and may outlive the tree. A
// null pointer gives an empty string.
std::string stringOf(plist_t node)
{
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    return text ? std::string(text, length) : std::string();
}

// Copies for the same reason as stringOf; a null pointer gives an empty vector.
std::vector<uint8_t> dataOf(plist_t node)
{
    uint64_t length = 0;
    const char* bytes = plist_get_data_ptr(node, &length);
    if (!bytes)
        return {};
    const auto* begin = reinterpret_cast<const uint8_t*>(bytes);
    return std::vector<uint8_t>(begin, begin + length);
}

// An object reference: a UID in binary archives, a dictionary holding only "CF$UID"
// in XML ones.
std::optional<uint64_t> uidOf(plist_t node)
{
    uint64_t uid = 0;
    if (PLIST_IS_UID(node)) {
        plist_get_uid_val(node, &uid);
        return uid;
    }
    // The size check keeps a dictionary that has other keys besides CF$UID from being taken for a
    // reference.
    if (PLIST_IS_DICT(node) && plist_dict_get_size(node) == 1) {
        plist_t value = plist_dict_get_item(node, "CF$UID");
        if (PLIST_IS_UINT(value)) {
            plist_get_uint_val(value, &uid);
            return uid;
        }
    }
    return std::nullopt;
}

// Resolution of object references against $objects: each reference on the current
// path is marked, so a cycle fails instead of looping.
class Walker {
public:
    // onPath_ gets one mark per entry of $objects, all clear at first.
    explicit Walker(plist_t objects) : objects_(objects), count_(plist_array_get_size(objects)), onPath_(count_) {}

    // The object a reference names; nothing for $null.
    std::optional<ArchiveValue> resolve(plist_t reference, int depth, bool stringKeysOnly = false)
    {
        const auto found = uidOf(reference);
        // The root is resolved at depth 0, so depth 64 still decodes and 65 fails.
        if (!found || depth > KeyedArchive::maxDepth)
            throw Undecodable{};
        const uint64_t uid = *found;
        // The range test must come first, since onPath_ is indexed without a check of its own.
        if (uid >= count_ || onPath_[uid])
            throw Undecodable{};
        plist_t node = plist_array_get_item(objects_, static_cast<uint32_t>(uid));
        if (PLIST_IS_STRING(node) && stringOf(node) == "$null")
            return std::nullopt;
        // Counts visits, not distinct objects. If each array holds two references to the next, 17
        // levels make 131071 values from 17 objects, which is over the limit.
        if (++values_ > KeyedArchive::maxValues)
            throw Undecodable{};
        // The mark stands only while the object's own contents are decoded, so two siblings may
        // share an object but an object cannot contain itself. A throw leaves marks set, which
        // does no harm because the walker is then discarded.
        onPath_[uid] = true;
        ArchiveValue value = object(node, depth, stringKeysOnly);
        onPath_[uid] = false;
        return value;
    }

    // Used for dictionary keys, dictionary values and array elements, where the empty result of
    // resolve is an error.
    ArchiveValue required(plist_t reference, int depth)
    {
        auto value = resolve(reference, depth);
        if (!value)
            throw Undecodable{};  // collections cannot hold nil
        return std::move(*value);
    }

private:
    // Converts a node that is already at hand, whether it came from $objects or was stored inline.
    // Scalars convert directly and a dictionary is taken as a class instance; other node types,
    // such as a bare array, end the decode.
    ArchiveValue object(plist_t node, int depth, bool stringKeysOnly)
    {
        switch (plist_get_node_type(node)) {
        case PLIST_STRING:
            return ArchiveValue::string(stringOf(node));
        // The cast restores the sign: a value with all 64 bits set becomes -1.
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            // Binary property lists store integers as signed 64-bit numbers.
            return ArchiveValue::ofInteger(static_cast<int64_t>(value));
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return ArchiveValue::ofReal(value);
        }
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return ArchiveValue::ofBoolean(value != 0);
        }
        case PLIST_DATA:
            return ArchiveValue::data(dataOf(node));
        case PLIST_DICT:
            return instance(node, depth, stringKeysOnly);
        default:
            throw Undecodable{};
        }
    }

    // Reads the name from the class description that $class points to. The description is looked
    // up directly and not through resolve, so it neither counts as a value nor marks the path.
    Decoded classOf(plist_t instance)
    {
        const auto found = uidOf(plist_dict_get_item(instance, "$class"));
        if (!found)
            throw Undecodable{};
        const uint64_t uid = *found;
        if (uid >= count_)
            throw Undecodable{};
        plist_t description = plist_array_get_item(objects_, static_cast<uint32_t>(uid));
        plist_t classname = PLIST_IS_DICT(description) ? plist_dict_get_item(description, "$classname") : nullptr;
        if (!PLIST_IS_STRING(classname))
            throw Undecodable{};
        const std::string name = stringOf(classname);
        if (auto decoded = allowedClass(name))
            return *decoded;
        // A mutable subclass decodes as the allowed class its chain names.
        plist_t chain = plist_dict_get_item(description, "$classes");
        // For NSMutableDictionary with the chain NSMutableDictionary, NSDictionary, NSObject, the
        // first name is unknown and the second gives dictionary. Without the prefix test, an
        // unlisted subclass of an allowed class would decode too.
        if (name.starts_with("NSMutable") && PLIST_IS_ARRAY(chain)) {
            const uint32_t size = plist_array_get_size(chain);
            for (uint32_t i = 0; i < size; ++i) {
                plist_t item = plist_array_get_item(chain, i);
                if (!PLIST_IS_STRING(item))
                    continue;
                const auto decoded = allowedClass(stringOf(item));
                if (decoded && *decoded != Decoded::placeholder)
                    return *decoded;
            }
        }
        throw Undecodable{};
    }

    // The returned nodes still belong to the tree and are not checked here; resolve rejects those
    // that are not references. A missing list fails, while an empty one is valid.
    std::vector<plist_t> references(plist_t instance, const char* key)
    {
        plist_t list = plist_dict_get_item(instance, key);
        if (!PLIST_IS_ARRAY(list))
            throw Undecodable{};
        std::vector<plist_t> items;
        const uint32_t size = plist_array_get_size(list);
        items.reserve(size);
        for (uint32_t i = 0; i < size; ++i)
            items.push_back(plist_array_get_item(list, i));
        return items;
    }

    // A string or data field stored inline or behind a reference.
    std::optional<ArchiveValue> field(plist_t instance, const char* key, int depth)
    {
        // An absent key and a reference to $null both come back as nothing, so callers need not
        // tell them apart.
        plist_t item = plist_dict_get_item(instance, key);
        if (!item)
            return std::nullopt;
        if (uidOf(item))
            return resolve(item, depth + 1);
        return object(item, depth, false);
    }

    ArchiveValue instance(plist_t node, int depth, bool stringKeysOnly)
    {
        switch (classOf(node)) {
        case Decoded::dictionary: {
            const auto keys = references(node, "NS.keys");
            const auto values = references(node, "NS.objects");
            // Keys and values are parallel lists paired by index, so unequal lengths leave no
            // valid pairing.
            if (keys.size() != values.size())
                throw Undecodable{};
            ArchiveValue::Dictionary entries;
            for (size_t i = 0; i < keys.size(); ++i) {
                // Both sides are decoded before the key's kind is looked at, so a bad value fails
                // the archive even when its entry would be dropped.
                ArchiveValue key = required(keys[i], depth + 1);
                ArchiveValue value = required(values[i], depth + 1);
                if (key.kind != ArchiveValue::Kind::string) {
                    if (stringKeysOnly)
                        throw Undecodable{};
                    continue;  // only string-keyed entries are kept below the root
                }
                // With a repeated key the later entry wins.
                entries.insert_or_assign(std::move(key.text), std::move(value));
            }
            return ArchiveValue::ofDictionary(std::move(entries));
        }
        case Decoded::array: {
            ArchiveValue::Array items;
            for (plist_t reference : references(node, "NS.objects"))
                items.push_back(required(reference, depth + 1));
            return ArchiveValue::ofArray(std::move(items));
        }
        case Decoded::string: {
            plist_t text = plist_dict_get_item(node, "NS.string");
            if (PLIST_IS_STRING(text))
                return ArchiveValue::string(stringOf(text));
            // The bytes become the string's content unchanged, with no conversion or check of
            // their encoding.
            plist_t bytes = plist_dict_get_item(node, "NS.bytes");
            if (PLIST_IS_DATA(bytes)) {
                const auto raw = dataOf(bytes);
                return ArchiveValue::string(std::string(raw.begin(), raw.end()));
            }
            throw Undecodable{};
        }
        case Decoded::data: {
            auto bytes = field(node, "NS.data", depth);
            if (!bytes || bytes->kind != ArchiveValue::Kind::data)
                throw Undecodable{};
            return std::move(*bytes);
        }
        case Decoded::url: {
            auto relative = field(node, "NS.relative", depth);
            if (!relative || relative->kind != ArchiveValue::Kind::string)
                throw Undecodable{};
            // The base is itself an archived URL, so the recursion has already joined it to its
            // own base. With no base, the relative text is the whole URL.
            auto base = field(node, "NS.base", depth);
            if (!base)
                return ArchiveValue::url(std::move(relative->text));
            if (base->kind != ArchiveValue::Kind::url)
                throw Undecodable{};
            return ArchiveValue::url(resolveUrl(base->text, relative->text));
        }
        case Decoded::number:
            // Numbers are always stored inline; an instance of the class is not one.
            throw Undecodable{};
        // The instance's fields are not read, so references inside it cannot fail the decode or
        // add to the value count.
        case Decoded::placeholder:
            return ArchiveValue::placeholder();
        }
        throw Undecodable{};
    }

    // The absolute string of a relative reference against its base: enough of RFC 3986
    // for the references payloads carry (a scheme, "//", "/", "?" or a relative path).
    static std::string resolveUrl(const std::string& base, const std::string& relative)
    {
        // A colon marks a scheme only if it comes before the first slash, question mark or hash;
        // in a/b:c it is part of the path. If none of those occur, find_first_of gives npos, which
        // is greater than the colon's position.
        const auto colon = relative.find(':');
        if (colon != std::string::npos && relative.find_first_of("/?#") > colon)
            return relative;
        const auto schemeEnd = base.find(':');
        if (relative.starts_with("//"))
            return (schemeEnd == std::string::npos ? std::string() : base.substr(0, schemeEnd + 1)) + relative;
        const size_t authorityStart = schemeEnd == std::string::npos ? 0 : schemeEnd + 1;
        size_t pathStart = authorityStart;
        if (base.compare(authorityStart, 2, "//") == 0)
            pathStart = std::min(base.find_first_of("/?#", authorityStart + 2), base.size());
        const size_t pathEnd = std::min(base.find_first_of("?#", pathStart), base.size());
        if (relative.empty())
            return base;
        if (relative.front() == '/')
            return base.substr(0, pathStart) + relative;
        // A query replaces the base's query and fragment but keeps its path; a fragment, handled
        // next, keeps the query as well.
        if (relative.front() == '?')
            return base.substr(0, pathEnd) + relative;
        if (relative.front() == '#')
            return base.substr(0, std::min(base.find('#'), base.size())) + relative;
        const auto slash = base.rfind('/', pathEnd == 0 ? 0 : pathEnd - 1);
        if (slash == std::string::npos || slash < pathStart)
            return base.substr(0, pathStart) + "/" + relative;
        return base.substr(0, slash + 1) + relative;
    }

    plist_t objects_;
    // Must stay declared before onPath_, whose size is initialized from it.
    uint32_t count_;
    std::vector<bool> onPath_;
    size_t values_ = 0;
};

}  // namespace

std::optional<ArchiveValue> KeyedArchive::decodeRoot(std::span<const uint8_t> payload)
{
    // plist_from_memory takes a 32-bit length, so a larger size would be cut by the cast below.
    if (payload.empty() || payload.size() > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    plist_t parsed = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(payload.data()), static_cast<uint32_t>(payload.size()), &parsed);
    // Takes ownership before the first check, so each return below frees the tree. It also
    // outlives the walker, which holds plain pointers into it.
    const std::unique_ptr<void, PlistDeleter> owner(parsed);
    if (!PLIST_IS_DICT(parsed))
        return std::nullopt;
    plist_t archiver = plist_dict_get_item(parsed, "$archiver");
    plist_t top = plist_dict_get_item(parsed, "$top");
    plist_t objects = plist_dict_get_item(parsed, "$objects");
    if (!PLIST_IS_STRING(archiver) || stringOf(archiver) != "NSKeyedArchiver" || !PLIST_IS_DICT(top) ||
        !PLIST_IS_ARRAY(objects))
        return std::nullopt;
    plist_t root = plist_dict_get_item(top, "root");
    try {
        Walker walker(objects);
        // Strict keys apply to the root alone, because nested calls go through required or field,
        // which leave the flag false. A root that refers to $null also gives nothing.
        return walker.resolve(root, 0, true);
    } catch (const Undecodable&) {
        return std::nullopt;
    }
}

std::optional<ArchiveValue::Dictionary> KeyedArchive::rootDictionary(std::span<const uint8_t> payload)
{
    auto root = decodeRoot(payload);
    // Non-string keys have already failed the decode, so only the root's kind is left to check.
    if (!root || root->kind != ArchiveValue::Kind::dictionary)
        return std::nullopt;
    return std::move(root->dictionary);
}

}  // namespace ostrel
