/*
 * Checks how keyed archives are turned into value trees. KeyedArchiveWriter adds objects one at a
 * time and returns a Uid for each, later objects refer to earlier ones by Uid, and finish() takes
 * the root's Uid and gives the payload. decodeRoot() then follows those references, and
 * rootDictionary() further demands a dictionary with string keys. Decoding is all or nothing: an
 * unsupported class, a broken reference or an excessive size anywhere gives no value at all.
 */
#include "ostrelkit/archives/KeyedArchive.h"

#include "tools/sampledb/KeyedArchiveWriter.h"

#include <gtest/gtest.h>

#include <plist/plist.h>

using ostrel::ArchiveValue;
using ostrel::KeyedArchive;
using ostrel::sample::KeyedArchiveWriter;

namespace {

using Uid = KeyedArchiveWriter::Uid;

// Used both as the writer's input and as the expected result. It mixes nested containers with a
// negative number, the largest 64-bit integer, text outside the BMP and a placeholder, so a loss
// in either direction shows up as a difference.
ArchiveValue sampleTree()
{
    return ArchiveValue::ofDictionary({
        {"an", ArchiveValue::string("Game \u2014 \U0001F3B2")},
        {"count", ArchiveValue::ofInteger(-42)},
        {"big", ArchiveValue::ofInteger(INT64_MAX)},
        {"ratio", ArchiveValue::ofReal(0.25)},
        {"on", ArchiveValue::ofBoolean(true)},
        {"blob", ArchiveValue::data({0, 1, 2, 255})},
        {"URL", ArchiveValue::url("https://example.org/a?b=c")},
        {"list", ArchiveValue::ofArray({ArchiveValue::string("x"), ArchiveValue::ofInteger(1)})},
        {"userInfo", ArchiveValue::ofDictionary({{"caption", ArchiveValue::string("Hi")}})},
        {"session", ArchiveValue::placeholder()},
    });
}

}  // namespace

TEST(KeyedArchive, ValueTreesRoundTripInBinaryAndXml)
{
    for (const bool xml : {false, true}) {
        // A fresh writer for each format, since Uids are only meaningful within the writer that
        // gave them out.
        KeyedArchiveWriter writer;
        const Uid root = writer.value(sampleTree());
        const auto decoded = KeyedArchive::decodeRoot(writer.finish(root, xml));
        ASSERT_TRUE(decoded) << xml;
        EXPECT_EQ(*decoded, sampleTree()) << xml;
    }
}

TEST(KeyedArchive, MutableClassesStringInstancesAndUrlBases)
{
    KeyedArchiveWriter writer;
    const Uid base = writer.url("https://example.org/photos/index.html");
    // Resolved against its base when read: "album?id=7" replaces the last path component,
    // "index.html", and the folder "photos" stays.
    const Uid relative = writer.url("album?id=7", base);
    const Uid list = writer.array({writer.stringInstance("mutable"), writer.stringInstance("plain", false)}, true);
    // A string may be stored as raw bytes under NS.bytes instead of as text; it must read the
    // same.
    const Uid bytesString = writer.instance({"NSString", "NSObject"}, {{"NS.bytes", ostrel::sample::Blob{'o', 'k'}}});
    const Uid data = writer.instance({"NSMutableData", "NSData", "NSObject"}, {{"NS.data", ostrel::sample::Blob{7}}});
    const Uid date = writer.date(700000000.0);
    const Uid root = writer.dictionary({{writer.string("u"), relative},
                                        {writer.string("l"), list},
                                        {writer.string("b"), bytesString},
                                        {writer.string("d"), data},
                                        {writer.string("t"), date}},
                                       true);
    const auto fields = KeyedArchive::rootDictionary(writer.finish(root));
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->at("u"), ArchiveValue::url("https://example.org/photos/album?id=7"));
    EXPECT_EQ(fields->at("l"), ArchiveValue::ofArray({ArchiveValue::string("mutable"), ArchiveValue::string("plain")}));
    EXPECT_EQ(fields->at("b"), ArchiveValue::string("ok"));
    EXPECT_EQ(fields->at("d"), ArchiveValue::data({7}));
    // A date is accepted but its value is not kept, so the other fields of the dictionary stay
    // readable.
    EXPECT_EQ(fields->at("t"), ArchiveValue::placeholder());
}

TEST(KeyedArchive, AnyOtherClassFailsTheWholeDecode)
{
    // A class name that is not known itself is judged by its ancestors only when it starts with
    // NSMutable. NSMutableSet passes that test but leads to NSSet, which is not supported either.
    const std::vector<std::vector<std::string>> foreign{
        {"LPLinkMetadata", "NSObject"},
        {"NSSet", "NSObject"},
        {"MyDictionary", "NSDictionary", "NSObject"},  // only NSMutable subclasses go by their chain
        {"NSMutableSet", "NSSet", "NSObject"},
    };
    for (const auto& classes : foreign) {
        KeyedArchiveWriter writer;
        const Uid odd = writer.instance(classes, {{"NS.objects", writer.array({})}});
        // The foreign object sits beside a perfectly readable entry, which shows that the decode
        // does not return a partial dictionary.
        const Uid root = writer.dictionary({{writer.string("ok"), writer.string("yes")}, {writer.string("odd"), odd}});
        EXPECT_EQ(KeyedArchive::decodeRoot(writer.finish(root)), std::nullopt) << classes.front();
    }
    EXPECT_EQ(KeyedArchive::decodeRoot(KeyedArchiveWriter::linkPreview("https://example.org", "Example")),
              std::nullopt);
}

TEST(KeyedArchive, RootMustBeADictionaryWithStringKeysForFields)
{
    KeyedArchiveWriter numberKeys;
    const Uid root = numberKeys.dictionary({{numberKeys.integer(1), numberKeys.string("one")}});
    EXPECT_EQ(KeyedArchive::rootDictionary(numberKeys.finish(root)), std::nullopt);

    KeyedArchiveWriter array;
    const Uid list = array.array({array.string("a")});
    const auto listPayload = array.finish(list);
    // An array is a valid root for decodeRoot; only rootDictionary insists on a dictionary.
    EXPECT_TRUE(KeyedArchive::decodeRoot(listPayload));
    EXPECT_EQ(KeyedArchive::rootDictionary(listPayload), std::nullopt);

    KeyedArchiveWriter null;
    EXPECT_EQ(KeyedArchive::decodeRoot(null.finish(KeyedArchiveWriter::null)), std::nullopt);
}

TEST(KeyedArchive, MalformedArchivesGiveNothing)
{
    // A reference cycle: an array that holds itself.
    KeyedArchiveWriter cycle;
    // Relies on the first instance of a new writer landing at index 2. If the writer's numbering
    // changes, this no longer refers to itself and the number here and in finish() must follow.
    const Uid self = cycle.instance({"NSArray", "NSObject"}, {{"NS.objects", Uid{2}}});
    (void)self;
    EXPECT_EQ(KeyedArchive::decodeRoot(cycle.finish(2)), std::nullopt);

    // A reference past $objects, a nil inside a collection, and keys without values.
    KeyedArchiveWriter past;
    EXPECT_EQ(KeyedArchive::decodeRoot(past.finish(99)), std::nullopt);
    KeyedArchiveWriter nil;
    const Uid list = nil.array({KeyedArchiveWriter::null});
    EXPECT_EQ(KeyedArchive::decodeRoot(nil.finish(list)), std::nullopt);
    KeyedArchiveWriter uneven;
    // Both references lead to object 0, the null object, where a list of keys and a list of values
    // are expected.
    const Uid cls = uneven.instance({"NSDictionary", "NSObject"},
                                    {{"NS.keys", Uid{0}}, {"NS.objects", Uid{0}}});  // not lists
    EXPECT_EQ(KeyedArchive::decodeRoot(uneven.finish(cls)), std::nullopt);

    // The inputs are nothing, plain text, a binary header with no content, and a valid plist whose
    // empty dictionary has no archive entries to follow.
    for (const std::string text : {"", "not a plist", "bplist00", "<plist><dict/></plist>"})
        EXPECT_EQ(KeyedArchive::decodeRoot(std::vector<uint8_t>(text.begin(), text.end())), std::nullopt) << text;
}

TEST(KeyedArchive, SharedObjectsCannotMultiplyWithoutBound)
{
    // Each level is an array holding the level below twice: 2^40 values if expanded.
    KeyedArchiveWriter writer;
    Uid level = writer.string("leaf");
    // The payload stays small, as each level only adds an array with two references; it is
    // expansion into a tree that doubles at each step.
    for (int i = 0; i < 40; ++i)
        level = writer.array({level, level});
    EXPECT_EQ(KeyedArchive::decodeRoot(writer.finish(level)), std::nullopt);

    // A chain deeper than the depth limit.
    KeyedArchiveWriter deep;
    Uid inner = deep.string("leaf");
    // The <= wraps the leaf in maxDepth + 1 arrays, so the chain goes past the limit whatever its
    // value.
    for (int i = 0; i <= KeyedArchive::maxDepth; ++i)
        inner = deep.array({inner});
    EXPECT_EQ(KeyedArchive::decodeRoot(deep.finish(inner)), std::nullopt);
}
