// XML read by an independent parser (python3's xml.etree), so that what the
// program writes is checked by something other than the library that wrote it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kolvarn::testing {

struct XmlRecord {
  std::string root;
  std::map<std::string, std::string> fields;  // each child element's text ("" when empty)
};

// Each document parsed; nothing when python3 is missing. A document that does
// not parse gives a record whose root is "ERROR: ..." with the parser's message.
std::optional<std::vector<XmlRecord>> ReadXmlIndependently(const std::vector<std::string>& documents);

}  // namespace kolvarn::testing
