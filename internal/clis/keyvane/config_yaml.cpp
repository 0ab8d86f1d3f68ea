#include "internal/clis/keyvane/config_yaml.h"

#include <yaml.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "internal/base/quote.h"

namespace keyvane {
namespace {

struct Parser {
  yaml_parser_t parser{};
  Parser() { yaml_parser_initialize(&parser); }
  ~Parser() { yaml_parser_delete(&parser); }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
};

// Owns a document once yaml_parser_load has filled it.
struct Document {
  yaml_document_t document{};
  bool loaded = false;
  ~Document() {
    if (loaded) yaml_document_delete(&document);
  }
  Document() = default;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  yaml_node_t* node(int index) { return yaml_document_get_node(&document, index); }
};

std::string lineOf(const yaml_mark_t& mark) { return "line " + std::to_string(mark.line + 1); }

std::string scalarText(const yaml_node_t& node) {
  return std::string(reinterpret_cast<const char*>(node.data.scalar.value),
                     node.data.scalar.length);
}

// A plain ~, null or nothing; a quoted "null" stays the text null.
bool isNull(const yaml_node_t& node) {
  if (node.type != YAML_SCALAR_NODE || node.data.scalar.style != YAML_PLAIN_SCALAR_STYLE) {
    return false;
  }
  std::string text = scalarText(node);
  return text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL";
}

std::string kindName(const yaml_node_t& node) {
  switch (node.type) {
    case YAML_SEQUENCE_NODE:
      return "a sequence";
    case YAML_MAPPING_NODE:
      return "a mapping";
    default:
      return "a scalar";
  }
}

std::string* fieldFor(Config& config, const std::string& key) {
  if (key == "api-base") return &config.APIBase;
  if (key == "ca") return &config.CA;
  if (key == "client-cert") return &config.ClientCert;
  if (key == "client-key") return &config.ClientKey;
  return nullptr;
}

// The line of a reader error, which carries a byte offset instead of a mark.
std::size_t lineAtOffset(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
}

base::Error syntaxError(const yaml_parser_t& parser, std::string_view text) {
  if (parser.error == YAML_MEMORY_ERROR) return base::Error("yaml: out of memory");
  std::string line = parser.error == YAML_READER_ERROR
                         ? "line " + std::to_string(lineAtOffset(text, parser.problem_offset))
                         : lineOf(parser.problem_mark);
  std::string problem = parser.problem != nullptr ? parser.problem : "invalid document";
  if (parser.context != nullptr) problem += std::string(" ") + parser.context;
  return base::Error("yaml: " + line + ": " + problem);
}

// The documents after the first are not decoded, but they are read to the end
// of the stream, so that a syntax error anywhere in the file is reported.
base::Result<void> readOtherDocuments(Parser& parser, std::string_view text) {
  for (;;) {
    Document next;
    if (yaml_parser_load(&parser.parser, &next.document) == 0) {
      return base::Fail(syntaxError(parser.parser, text));
    }
    next.loaded = true;
    // The end of the stream comes as a document without nodes.
    if (yaml_document_get_root_node(&next.document) == nullptr) return {};
  }
}

void decodeMapping(Document& document, const yaml_node_t& mapping, Config& config,
                   std::vector<std::string>& problems) {
  std::map<std::string, std::size_t> seen;  // key text -> line where it was first given
  for (yaml_node_pair_t* pair = mapping.data.mapping.pairs.start;
       pair < mapping.data.mapping.pairs.top; ++pair) {
    const yaml_node_t* key = document.node(pair->key);
    const yaml_node_t* value = document.node(pair->value);
    if (key == nullptr || value == nullptr || key->type != YAML_SCALAR_NODE) continue;
    std::string name = scalarText(*key);
    auto [first, fresh] = seen.emplace(name, key->start_mark.line + 1);
    if (!fresh) {
      problems.push_back(lineOf(key->start_mark) + ": mapping key " + base::Quote(name) +
                         " already defined at line " + std::to_string(first->second));
      continue;
    }
    std::string* field = fieldFor(config, name);
    if (field == nullptr) continue;
    if (value->type != YAML_SCALAR_NODE) {
      problems.push_back(lineOf(value->start_mark) + ": the value of " + base::Quote(name) +
                         " must be a text, not " + kindName(*value));
      continue;
    }
    *field = isNull(*value) ? std::string() : scalarText(*value);
  }
}

}  // namespace

base::Result<Config> decodeConfigYaml(std::string_view text) {
  Parser parser;
  yaml_parser_set_input_string(&parser.parser, reinterpret_cast<const unsigned char*>(text.data()),
                               text.size());
  Document document;
  if (yaml_parser_load(&parser.parser, &document.document) == 0) {
    return base::Fail(syntaxError(parser.parser, text));
  }
  document.loaded = true;
  const yaml_node_t* root = yaml_document_get_root_node(&document.document);
  if (root != nullptr) {
    RETURN_IF_ERROR(readOtherDocuments(parser, text));
  }

  Config config;
  if (root == nullptr || isNull(*root)) return config;  // empty, comment-only or null document
  std::vector<std::string> problems;
  if (root->type != YAML_MAPPING_NODE) {
    problems.push_back(lineOf(root->start_mark) + ": the top level must be a mapping, not " +
                       kindName(*root));
  } else {
    decodeMapping(document, *root, config, problems);
  }
  if (problems.empty()) return config;
  std::string message = "yaml: unmarshal errors:";
  for (const auto& problem : problems) message += "\n  " + problem;
  return base::Fail(message);
}

}  // namespace keyvane
