#pragma once

// Any text made safe as the content of an XML element: the five markup characters become
// entities, and whatever XML 1.0 forbids in a document (the C0 controls other than tab,
// line feed and carriage return, U+FFFE and U+FFFF) is dropped, so Word, Excel and every
// XML reader accept the part. Ill-formed UTF-8 becomes U+FFFD first.

#include <string>
#include <string_view>

namespace ostrel::XMLText {

// "&" → "&amp;", "<" → "&lt;", ">" → "&gt;", '"' → "&quot;", "'" → "&apos;".
std::string escape(std::string_view utf8);
void appendEscaped(std::string& out, std::string_view utf8);

// The text with only what XML allows kept, and no entities: what a reader of the escaped
// text reads back.
std::string allowedText(std::string_view utf8);

}  // namespace ostrel::XMLText
