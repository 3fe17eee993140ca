#pragma once
// Small helpers over pugixml for level files and screen layouts.
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace platform {

// Parses text into doc. On failure returns false and sets error to one line naming the source,
// the line and column, the reason and the byte offset:
// "Levels/pack1/1-1.xml:3:14: Start-end tags mismatch (offset 57)".
bool LoadXml(pugi::xml_document& doc, std::string_view text, std::string_view source, std::string& error,
             unsigned options = pugi::parse_default);

// The first element named tag at or below node, in document order (null node when none).
pugi::xml_node FirstByTag(const pugi::xml_node& node, std::string_view tag);

}  // namespace platform
