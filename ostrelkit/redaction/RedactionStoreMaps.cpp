// Reading and writing the two stored maps. Both are read member by member and anchor by
// anchor, so that one damaged entry costs only itself; a value that did not decode in full
// is kept under another key before anything is written in its place.

#include "ostrelkit/platform/Log.h"
#include "ostrelkit/redaction/RedactionStore.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace ostrel {
namespace {

using Json = nlohmann::json;

const Log log{"redaction"};

std::optional<Json> parseObject(const Settings::Data& bytes)
{
    Json value = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    return value;
}

// The frame both readers share: no value reads as an empty map, a value that is not a JSON
// object is kept whole as unreadable, and a value with any damaged member is kept as well,
// beside the members that did read. `readMember` reads one member's anchors and says
// whether it found damage; a member without anchors is left out.
template <class Map, class ReadMember>
Map readMap(const std::optional<Settings::Data>& bytes, ReadMember readMember)
{
    Map map;
    if (!bytes)
        return map;
    const auto object = parseObject(*bytes);
    if (!object) {
        map.unreadable = bytes;
        return map;
    }
    bool damaged = false;
    for (const auto& [name, value] : object->items()) {
        auto anchors = readMember(name, value, damaged);
        if (!anchors.empty())
            map.members[name] = std::move(anchors);
    }
    if (damaged)
        map.unreadable = bytes;
    return map;
}

// A bound of the older format; nothing when it is missing, null or not a whole number.
std::optional<int64_t> bound(const Json& object, const char* name, bool& damaged)
{
    const auto found = object.find(name);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    if (found->is_number_unsigned() && found->get<uint64_t>() <= uint64_t(std::numeric_limits<int64_t>::max()))
        return static_cast<int64_t>(found->get<uint64_t>());
    if (found->is_number_integer() && !found->is_number_unsigned())
        return found->get<int64_t>();
    damaged = true;
    return std::nullopt;
}

}  // namespace

RedactionStore::StoredMap<RedactionAnchor> RedactionStore::readAnchors() const
{
    return readMap<StoredMap<RedactionAnchor>>(
        settings_.data(key_), [](const std::string& guid, const Json& value, bool& damaged) {
            std::vector<RedactionAnchor> anchors;
            if (!value.is_array()) {
                // Whatever this message had hidden stays hidden.
                anchors.push_back({guid, std::nullopt, std::nullopt});
                damaged = true;
                return anchors;
            }
            for (const Json& element : value) {
                if (auto anchor = RedactionAnchor::fromJson(element)) {
                    anchors.push_back(std::move(*anchor));
                    continue;
                }
                damaged = true;
                const auto ownGuid = element.is_object() ? element.find("guid") : element.end();
                const bool named = element.is_object() && ownGuid != element.end() && ownGuid->is_string();
                anchors.push_back({named ? ownGuid->get<std::string>() : guid, std::nullopt, std::nullopt});
            }
            return anchors;
        });
}

RedactionStore::StoredMap<RedactionStore::LegacyAnchor> RedactionStore::readLegacy() const
{
    return readMap<StoredMap<LegacyAnchor>>(
        settings_.data(legacyKey_), [](const std::string&, const Json& value, bool& damaged) {
            std::vector<LegacyAnchor> anchors;
            if (!value.is_array()) {
                damaged = true;
                return anchors;
            }
            for (const Json& element : value) {
                const auto guid = element.is_object() ? element.find("guid") : element.end();
                if (!element.is_object() || guid == element.end() || !guid->is_string()) {
                    // No message to attribute it to: it lives on only in the value kept aside.
                    damaged = true;
                    continue;
                }
                // A bound that does not read leaves the anchor without that bound, which
                // hides the whole message.
                LegacyAnchor anchor{guid->get<std::string>(), bound(element, "lower", damaged),
                                    bound(element, "upper", damaged)};
                anchors.push_back(std::move(anchor));
            }
            return anchors;
        });
}

void RedactionStore::writeAnchors(StoredMap<RedactionAnchor>& map)
{
    writeValue(key_, map.unreadable, map.members.empty(), [&] {
        Json object = Json::object();
        for (const auto& [guid, anchors] : map.members) {
            Json list = Json::array();
            for (const RedactionAnchor& anchor : anchors)
                list.push_back(anchor.toJson());
            object[guid] = std::move(list);
        }
        return object.dump();
    });
}

void RedactionStore::writeLegacy(StoredMap<LegacyAnchor>& map)
{
    writeValue(legacyKey_, map.unreadable, map.members.empty(), [&] {
        Json object = Json::object();
        for (const auto& [name, anchors] : map.members) {
            Json list = Json::array();
            for (const LegacyAnchor& anchor : anchors) {
                Json element{{"guid", anchor.guid}};
                if (anchor.lower)
                    element["lower"] = *anchor.lower;
                if (anchor.upper)
                    element["upper"] = *anchor.upper;
                list.push_back(std::move(element));
            }
            object[name] = std::move(list);
        }
        return object.dump();
    });
}

void RedactionStore::writeValue(const std::string& key, std::optional<Settings::Data>& unreadable, bool isEmpty,
                                const std::function<std::string()>& encode)
{
    std::string encoded;
    if (!isEmpty) {
        try {
            encoded = encode();
        } catch (const Json::exception&) {
            return;  // a guid that is not UTF-8: the old value stays
        }
    }
    if (unreadable) {
        keepAside(key, *unreadable);
        unreadable.reset();
    }
    if (isEmpty)
        settings_.remove(key);
    else
        settings_.setData(key, Settings::Data(encoded.begin(), encoded.end()));
}

void RedactionStore::keepAside(const std::string& key, const Settings::Data& value)
{
    std::string aside = key + ".unreadable";
    for (int suffix = 2; settings_.contains(aside); ++suffix)
        aside = key + ".unreadable-" + std::to_string(suffix);
    settings_.setData(aside, value);
    log.error("stored redactions under " + key + " could not all be read; the value is kept under " + aside);
}

}  // namespace ostrel
