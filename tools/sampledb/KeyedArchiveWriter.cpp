/*
 * Builds an NSKeyedArchiver property list as one flat table of objects that refer to each other by
 * index. Each call that adds an object returns its index as a Uid, so parts go in before whatever
 * refers to them: text and class description, then the instance, then the array or dictionary
 * holding it. finish wraps the table in the outer dictionary, serializes it and uses the writer
 * up, so it must come last. The static payload builders each run this whole sequence on a writer
 * of their own.
 */
#include "tools/sampledb/KeyedArchiveWriter.h"

#include "ostrelkit/base/Base64.h"

#include <nlohmann/json.hpp>
#include <plist/plist.h>

#include <cstdlib>
#include <stdexcept>

namespace ostrel::sample {

KeyedArchiveWriter::KeyedArchiveWriter() : objects_(plist_new_array())
{
    // Index 0 is what the null constant refers to, so "$null" has to go in before anything else.
    // The first real object gets number 1.
    plist_array_append_item(static_cast<plist_t>(objects_), plist_new_string("$null"));
}

KeyedArchiveWriter::~KeyedArchiveWriter()
{
    // finish clears the pointer when it hands the table over, so the table is freed here only if
    // finish never ran.
    if (objects_)
        plist_free(static_cast<plist_t>(objects_));
}

KeyedArchiveWriter::Uid KeyedArchiveWriter::add(void* node)
{
    // The size before appending is the index the node is about to get. The table then owns the
    // node, so callers must not free it or attach it elsewhere.
    const Uid uid = plist_array_get_size(static_cast<plist_t>(objects_));
    plist_array_append_item(static_cast<plist_t>(objects_), static_cast<plist_t>(node));
    return uid;
}

KeyedArchiveWriter::Uid KeyedArchiveWriter::classDescription(const std::vector<std::string>& classes)
{
    // Each chain is written once and shared by later instances. The lookup uses the first, most
    // derived name alone, so the list must not be empty, and a name has to come with the same
    // chain each time: a different chain under a known name would be ignored.
    if (const auto known = classes_.find(classes.front()); known != classes_.end())
        return known->second;
    plist_t description = plist_new_dict();
    plist_dict_set_item(description, "$classname", plist_new_string(classes.front().c_str()));
    plist_t chain = plist_new_array();
    for (const auto& name : classes)
        plist_array_append_item(chain, plist_new_string(name.c_str()));
    plist_dict_set_item(description, "$classes", chain);
    const Uid uid = add(description);
    classes_[classes.front()] = uid;
    return uid;
}

KeyedArchiveWriter::Uid KeyedArchiveWriter::string(std::string_view text)
{
    // The copy supplies the terminating zero that a string_view need not have. Equal strings are
    // not merged; each call adds another object.
    return add(plist_new_string(std::string(text).c_str()));
}

KeyedArchiveWriter::Uid KeyedArchiveWriter::integer(int64_t value)
{
    return add(plist_new_uint(static_cast<uint64_t>(value)));
}

KeyedArchiveWriter::Uid KeyedArchiveWriter::real(double value)
{
    return add(plist_new_real(value));
}

KeyedArchiveWriter::Uid KeyedArchiveWriter::boolean(bool value)
{
    return add(plist_new_bool(value ? 1 : 0));
}

KeyedArchiveWriter::Uid KeyedArchiveWriter::data(const Blob& bytes)
{
    return add(plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

KeyedArchiveWriter::Uid KeyedArchiveWriter::instance(const std::vector<std::string>& classes,
                                                     const std::vector<Field>& fields)
{
    // The class description is written before the instance that names it, so its
    // number is known when the instance is filled in.
    const Uid cls = classDescription(classes);
    plist_t node = plist_new_dict();
    for (const auto& field : fields) {
        plist_t item = nullptr;
        // The type held by the variant decides the form: a Uid becomes a reference, anything else
        // is stored inline. Since Uid is uint64_t, int64_t{1} writes the number one while Uid{1}
        // points at object 1.
        if (const auto* uid = std::get_if<Uid>(&field.value))
            item = plist_new_uid(*uid);
        else if (const auto* text = std::get_if<std::string>(&field.value))
            item = plist_new_string(text->c_str());
        else if (const auto* integer = std::get_if<int64_t>(&field.value))
            item = plist_new_uint(static_cast<uint64_t>(*integer));
        else if (const auto* real = std::get_if<double>(&field.value))
            item = plist_new_real(*real);
        else if (const auto* flag = std::get_if<bool>(&field.value))
            item = plist_new_bool(*flag ? 1 : 0);
        else {
            const auto& bytes = std::get<Blob>(field.value);
            item = plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
        plist_dict_set_item(node, field.key.c_str(), item);
    }
    plist_dict_set_item(node, "$class", plist_new_uid(cls));
    return add(node);
}

KeyedArchiveWriter::Uid KeyedArchiveWriter::stringInstance(std::string_view text, bool mutableString)
{
    if (mutableString)
        return instance({"NSMutableString", "NSString", "NSObject"}, {{"NS.string", std::string(text)}});
    return instance({"NSString", "NSObject"}, {{"NS.string", std::string(text)}});
}

KeyedArchiveWriter::Uid KeyedArchiveWriter::url(std::string_view relative, Uid base)
{
    const Uid text = string(relative);
    return instance({"NSURL", "NSObject"}, {{"NS.base", base}, {"NS.relative", text}});
}

namespace {

// Builds a list of references, not of the objects themselves. Nothing owns the list until the
// caller attaches it to a node.
void* uidArray(const std::vector<KeyedArchiveWriter::Uid>& items)
{
    plist_t list = plist_new_array();
    for (const auto uid : items)
        plist_array_append_item(list, plist_new_uid(uid));
    return list;
}

}  // namespace

KeyedArchiveWriter::Uid KeyedArchiveWriter::array(const std::vector<Uid>& items, bool mutableArray)
{
    const Uid cls = mutableArray ? classDescription({"NSMutableArray", "NSArray", "NSObject"})
                                 : classDescription({"NSArray", "NSObject"});
    // The node is put together by hand because a Field cannot hold a list of references.
    plist_t node = plist_new_dict();
    plist_dict_set_item(node, "NS.objects", static_cast<plist_t>(uidArray(items)));
    plist_dict_set_item(node, "$class", plist_new_uid(cls));
    return add(node);
}

KeyedArchiveWriter::Uid KeyedArchiveWriter::dictionary(const std::vector<std::pair<Uid, Uid>>& entries,
                                                       bool mutableDictionary)
{
    const Uid cls = mutableDictionary ? classDescription({"NSMutableDictionary", "NSDictionary", "NSObject"})
                                      : classDescription({"NSDictionary", "NSObject"});
    // The pairs are split into two lists in which equal positions belong together. Order is kept
    // and repeated keys are not merged.
    std::vector<Uid> keys, values;
    for (const auto& [key, value] : entries) {
        keys.push_back(key);
        values.push_back(value);
    }
    plist_t node = plist_new_dict();
    plist_dict_set_item(node, "NS.keys", static_cast<plist_t>(uidArray(keys)));
    plist_dict_set_item(node, "NS.objects", static_cast<plist_t>(uidArray(values)));
    plist_dict_set_item(node, "$class", plist_new_uid(cls));
    return add(node);
}

KeyedArchiveWriter::Uid KeyedArchiveWriter::uuid(const Blob& bytes)
{
    return instance({"NSUUID", "NSObject"}, {{"NS.uuidbytes", bytes}});
}

KeyedArchiveWriter::Uid KeyedArchiveWriter::date(double secondsSinceReference)
{
    // The reference is NSDate's own, not the Unix epoch, which lies 978307200 seconds earlier.
    return instance({"NSDate", "NSObject"}, {{"NS.time", secondsSinceReference}});
}

KeyedArchiveWriter::Uid KeyedArchiveWriter::value(const ArchiveValue& value)
{
    // Walks the tree depth first, so children are in the table before the array or dictionary that
    // lists their numbers.
    switch (value.kind) {
    case ArchiveValue::Kind::string:
        return string(value.text);
    case ArchiveValue::Kind::integer:
        return integer(value.integer);
    case ArchiveValue::Kind::real:
        return real(value.real);
    case ArchiveValue::Kind::boolean:
        return boolean(value.boolean);
    case ArchiveValue::Kind::data:
        return data(value.bytes);
    case ArchiveValue::Kind::url:
        return url(value.text);
    case ArchiveValue::Kind::array: {
        std::vector<Uid> items;
        for (const auto& item : value.array)
            items.push_back(this->value(item));
        return array(items);
    }
    case ArchiveValue::Kind::dictionary: {
        std::vector<std::pair<Uid, Uid>> entries;
        for (const auto& [key, item] : value.dictionary) {
            // Adding the key in its own statement fixes the numbering. The evaluation order of two
            // arguments is unspecified, so with both calls inside emplace_back the value could
            // come first.
            const Uid keyUid = string(key);
            entries.emplace_back(keyUid, this->value(item));
        }
        return dictionary(entries);
    }
    case ArchiveValue::Kind::placeholder:
        break;
    }
    // A placeholder leaves the switch and is written as an NSUUID of sixteen zero bytes.
    return uuid(Blob(16, 0));
}

Blob KeyedArchiveWriter::finish(Uid root, bool xml)
{
    plist_t archive = plist_new_dict();
    plist_dict_set_item(archive, "$version", plist_new_uint(100000));
    plist_dict_set_item(archive, "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "root", plist_new_uid(root));
    plist_dict_set_item(archive, "$top", top);
    plist_dict_set_item(archive, "$objects", static_cast<plist_t>(objects_));
    objects_ = nullptr;  // the archive owns the objects now

    char* bytes = nullptr;
    uint32_t length = 0;
    if (xml)
        plist_to_xml(archive, &bytes, &length);
    else
        plist_to_bin(archive, &bytes, &length);
    // This also frees the object table. It comes before the check so that the throw leaves nothing
    // allocated.
    plist_free(archive);
    if (!bytes)
        throw std::runtime_error("cannot write the property list");
    Blob out(reinterpret_cast<const uint8_t*>(bytes), reinterpret_cast<const uint8_t*>(bytes) + length);
    std::free(bytes);
    return out;
}

Blob KeyedArchiveWriter::appPayload(const std::optional<std::string>& appName, const std::optional<std::string>& ldtext,
                                    const std::optional<std::string>& caption, const std::string& url)
{
    KeyedArchiveWriter writer;
    std::vector<std::pair<Uid, Uid>> entries;
    // The value argument is evaluated before the body runs, so an entry's value is numbered before
    // its key.
    auto entry = [&](const char* key, Uid value) { entries.emplace_back(writer.string(key), value); };
    // A missing name or ldtext leaves its key out altogether, while a missing caption is still
    // written further down, as an empty string.
    if (appName)
        entry("an", writer.string(*appName));
    if (ldtext)
        entry("ldtext", writer.string(*ldtext));
    entry("layoutClass", writer.string("MSMessageTemplateLayout"));
    entry("sessionIdentifier", writer.uuid(Blob(16, 0x42)));
    entry("URL", writer.url(url));
    std::vector<std::pair<Uid, Uid>> info;
    for (const char* key : {"image-title", "image-subtitle", "subcaption", "secondary-subcaption", "tertiary-subcaption"})
        info.emplace_back(writer.string(key), writer.string(""));
    info.emplace_back(writer.string("caption"), writer.string(caption.value_or("")));
    entry("userInfo", writer.dictionary(info, true));
    entry("liveLayoutInfo", writer.data(Blob{0x00, 0x0F}));
    return writer.finish(writer.dictionary(entries, true));
}

Blob KeyedArchiveWriter::pollPayload(const std::string& title,
                                     const std::vector<std::pair<std::string, std::string>>& options,
                                     const std::vector<std::string>& votes)
{
    // The poll travels as JSON inside the URL, Base64-encoded between "data:," and "?version=1".
    // An empty title or vote list leaves its key out, while orderedPollOptions is present even
    // when empty.
    nlohmann::json item = nlohmann::json::object();
    if (!title.empty())
        item["title"] = title;
    item["orderedPollOptions"] = nlohmann::json::array();
    for (const auto& [id, text] : options)
        item["orderedPollOptions"].push_back({{"optionIdentifier", id}, {"text", text}, {"canBeEdited", false}});
    if (!votes.empty()) {
        item["votes"] = nlohmann::json::array();
        for (const auto& id : votes)
            item["votes"].push_back({{"voteOptionIdentifier", id}});
    }
    // dump throws on text that is not valid UTF-8. It writes keys in alphabetical order, so item
    // precedes version whatever the order here.
    const std::string document = nlohmann::json{{"version", 1}, {"item", item}}.dump();
    const std::string encoded =
        Base64::encode(std::span(reinterpret_cast<const uint8_t*>(document.data()), document.size()));

    KeyedArchiveWriter writer;
    std::vector<std::pair<Uid, Uid>> entries;
    entries.emplace_back(writer.string("URL"), writer.url("data:," + encoded + "?version=1"));
    entries.emplace_back(writer.string("an"), writer.string("Polls"));
    entries.emplace_back(writer.string("sessionIdentifier"), writer.uuid(Blob(16, 0x24)));
    return writer.finish(writer.dictionary(entries, true));
}

Blob KeyedArchiveWriter::linkPreview(const std::string& url, const std::string& title)
{
    // The numbers run like this: "$null" is 0, the URL text 1, the NSURL class description 2 and
    // link 3; the title 4, the LPLinkMetadata description 5 and metadata 6; the RichLink
    // description 7 and root 8. Both URL fields refer to object 3.
    KeyedArchiveWriter writer;
    const Uid link = writer.url(url);
    const Uid metadata = writer.instance({"LPLinkMetadata", "NSObject"},
                                         {{"URL", link}, {"originalURL", link}, {"title", writer.string(title)},
                                          {"version", int64_t{1}}});
    const Uid root = writer.instance({"RichLink", "NSObject"},
                                     {{"richLinkMetadata", metadata}, {"richLinkIsPlaceholder", false}});
    return writer.finish(root);
}

}  // namespace ostrel::sample
