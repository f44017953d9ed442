/*
 * Passes XML documents to a python3 script through a temporary file and rebuilds records from the
 * lines it prints. The documents go in with a NUL after each; the answers come back hex-encoded,
 * so the lines are split at tabs and equals signs first and decoded afterwards.
 */
#include "xml_reader.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace kolvarn::testing {
namespace {

// Documents in, one line per record out: the root, then name=value pairs, all
// tab separated, texts hex-encoded so nothing in them can break the lines.
constexpr const char* kScript = R"PY(
import sys, xml.etree.ElementTree as ET
data = open(sys.argv[1], 'rb').read().split(b'\0')[:-1]
for doc in data:
    try:
        root = ET.fromstring(doc)
        out = [root.tag.encode().hex()]
        for child in root:
            out.append(child.tag.encode().hex() + '=' + (child.text or '').encode().hex())
        print('\t'.join(out))
    except Exception as e:
        print(('ERROR: ' + str(e)).encode().hex())
)PY";

// Takes two digits at a time: "4142" gives "AB". An odd last digit is dropped, and an empty string
// stays empty.
std::string Unhex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

}  // namespace

std::optional<std::vector<XmlRecord>> ReadXmlIndependently(const std::vector<std::string>& documents) {
  // Trying the import first lets a caller tell a missing parser (no value) from a run that gave no
  // records.
  if (std::system("python3 -c 'import xml.etree.ElementTree' >/dev/null 2>&1") != 0) return std::nullopt;
  char data_path[] = "/tmp/kolvarn-xml-XXXXXX";
  const int fd = mkstemp(data_path);
  if (fd < 0) return std::nullopt;
  close(fd);
  const std::string script_path = std::string(data_path) + ".py";
  {
    // The stream closes at the end of this scope, which flushes the documents to disk before
    // python3 opens the file.
    std::ofstream data(data_path, std::ios::binary);
    for (const std::string& d : documents) data << d << '\0';
    std::ofstream(script_path) << kScript;
  }
  const std::string command = "python3 " + script_path + " " + data_path;
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  if (pipe != nullptr) {
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
  }
  (void)std::remove(data_path);
  (void)std::remove(script_path.c_str());
  std::vector<XmlRecord> records;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    XmlRecord r;
    std::istringstream words(line);
    std::string word;
    std::getline(words, word, '\t');
    r.root = Unhex(word);
    // An error line has no tab, so its record keeps an empty field map. Of children with the same
    // name, the last one wins.
    while (std::getline(words, word, '\t')) {
      const size_t eq = word.find('=');
      r.fields[Unhex(word.substr(0, eq))] = Unhex(word.substr(eq + 1));
    }
    records.push_back(std::move(r));
  }
  return records;
}

}  // namespace kolvarn::testing
