/*
 * Loads XML with pugixml, turning a parse failure's byte offset into a line and column, and finds
 * the first element with a given tag.
 */
#include "platform/xml.h"

namespace platform {

bool LoadXml(pugi::xml_document& doc, std::string_view text, std::string_view source, std::string& error,
             unsigned options) {
    pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (result) return true;
    // Line and column from the offset, so an author can jump to the spot.
    size_t offset = result.offset < 0 ? 0 : static_cast<size_t>(result.offset);
    if (offset > text.size()) offset = text.size();
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    error = std::string(source) + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
            result.description() + " (offset " + std::to_string(offset) + ")";
    return false;
}

pugi::xml_node FirstByTag(const pugi::xml_node& node, std::string_view tag) {
    if (!node) return {};
    // find_node looks only below the node it is called on, so the node itself is tested here.
    if (node.type() == pugi::node_element && tag == node.name()) return node;
    return node.find_node(
        [tag](const pugi::xml_node& n) { return n.type() == pugi::node_element && tag == n.name(); });
}

}  // namespace platform
