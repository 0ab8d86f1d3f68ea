/*
 * Defines options in a set, ties them to program variables, and turns words into values and values
 * back into text. Bound options go through defineBound, which writes the default into the
 * variable, and then define, which checks the name and shorthand and files the option; a switch
 * goes to define directly. Set and ValueText later work through the stored pointer, so a bound
 * variable must outlive the use of its option. Marks look an option up by name and so must follow
 * its definition.
 */
#include "internal/shell/option.h"

#include <algorithm>

#include "internal/base/quote.h"
#include "internal/shell/csv.h"

namespace shell {
namespace {

using Map = std::map<std::string, std::string>;

base::Error notKeyValue(std::string_view text) {
  return base::Error(std::string(text) + " must be formatted as key=value");
}

// One occurrence of a map option: a single pair when the text has one "=",
// else a comma-separated record of pairs.
base::Result<Map> parsePairs(std::string_view text) {
  auto equals = std::count(text.begin(), text.end(), '=');
  if (equals == 0) return base::Fail(notKeyValue(text));
  std::vector<std::string> fields;
  // With a single "=" a comma belongs to the value: "a=1,b" gives key a the value "1,b". Quotes at
  // both ends are dropped. The "=" is itself a character other than a quote, so neither search can
  // come back empty.
  if (equals == 1) {
    auto first = text.find_first_not_of('"');
    auto last = text.find_last_not_of('"');
    fields.emplace_back(text.substr(first, last - first + 1));
  } else {
    auto record = ReadRecord(text);
    RETURN_IF_ERROR(record);
    fields = std::move(*record);
  }
  Map pairs;
  for (const std::string& field : fields) {
    // Splits at the first "=", so the field "a=b=c" gives key a the value "b=c". A key repeated in
    // one text keeps its last value.
    auto at = field.find('=');
    if (at == std::string::npos) return base::Fail(notKeyValue(field));
    pairs[field.substr(0, at)] = field.substr(at + 1);
  }
  return pairs;
}

std::string listText(const StringList& list) {
  if (!list) return "[]";
  return "[" + WriteRecord(*list) + "]";
}

// Pairs come out in key order, whatever order they were added in, and an absent map reads "[]"
// just as an empty one does.
std::string mapText(const StringMap& map) {
  std::vector<std::string> pairs;
  if (map) {
    for (const auto& [key, value] : *map) pairs.push_back(key + "=" + value);
  }
  return "[" + WriteRecord(pairs) + "]";
}

// The checks run before the set is touched, so a throw leaves the set as it was. The name check
// cannot be left to AddShared, which silently skips a known name: the new option would be owned
// but never found.
ShellOption& define(OptionSet& set, std::string_view name, std::string_view shorthand,
                    std::unique_ptr<ShellOption> option) {
  if (set.byName.contains(name)) {
    throw base::Stop(set.name + " flag redefined: " + std::string(name));
  }
  if (shorthand.size() > 1) {
    throw base::Stop(base::Quote(shorthand) + " shorthand is more than one ASCII character");
  }
  if (shorthand.size() == 1) {
    if (ShellOption* used = set.LookupShorthand(shorthand[0])) {
      throw base::Stop("unable to redefine " + base::QuoteChar(shorthand[0]) + " shorthand in " +
                       base::Quote(set.name) + " flagset: it's already used for " +
                       base::Quote(used->name) + " flag");
    }
  }
  option->name = std::string(name);
  option->shorthand = std::string(shorthand);
  option->defaultText = option->ValueText();
  // Taken before the move, which empties `option`. The object itself stays at its heap address, so
  // this reference and the plain pointers in the indexes hold even when `owned` grows.
  ShellOption& added = *option;
  set.owned.push_back(std::move(option));
  set.AddShared(&added);
  return added;
}

// Binds a new option of `kind` to `variable`, which takes `defaultValue` at once.
template <class T>
ShellOption& defineBound(OptionSet& set, std::string_view name, std::string_view shorthand,
                         ValueKind kind, T& variable, T defaultValue, std::string_view usage) {
  auto option = std::make_unique<ShellOption>();
  option->kind = kind;
  option->usage = std::string(usage);
  // Must come before define, which takes the default text from the variable through the pointer
  // bound here.
  variable = std::move(defaultValue);
  option->value = &variable;
  if (kind == ValueKind::Bool) option->noValueDefault = "true";
  return define(set, name, shorthand, std::move(option));
}

ShellOption& mustFind(OptionSet& set, std::string_view name) {
  ShellOption* option = set.Lookup(name);
  if (!option) throw base::Stop("no such flag -" + std::string(name));
  return *option;
}

}  // namespace

// Accepts exact spellings only: "tRUE", " true" and the empty text are refused.
base::Result<bool> ParseBool(std::string_view text) {
  for (std::string_view t : {"1", "t", "T", "TRUE", "true", "True"}) {
    if (text == t) return true;
  }
  for (std::string_view f : {"0", "f", "F", "FALSE", "false", "False"}) {
    if (text == f) return false;
  }
  return base::Fail("parsing " + base::Quote(text) + ": invalid syntax");
}

std::string_view KindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::String:
      return "string";
    case ValueKind::Bool:
      return "bool";
    case ValueKind::StringArray:
      return "stringArray";
    case ValueKind::StringToString:
      return "stringToString";
  }
  return "";
}

// Bool and map texts are parsed before the variable is touched, so a refused text leaves the old
// value in place. A string simply takes the latest text. The method can be const because it
// changes the variable pointed to, not the option.
base::Result<void> ShellOption::Set(std::string_view text, bool firstOccurrence) const {
  switch (kind) {
    case ValueKind::String:
      *std::get<std::string*>(value) = std::string(text);
      break;
    case ValueKind::Bool: {
      auto parsed = ParseBool(text);
      RETURN_IF_ERROR(parsed);
      *std::get<bool*>(value) = *parsed;
      break;
    }
    case ValueKind::StringArray: {
      StringList& list = *std::get<StringList*>(value);
      // Drops the default on the first occurrence, and also creates the list when it is absent.
      // The text then becomes one element as it stands: "a,b" is not split at the comma.
      if (firstOccurrence || !list) list.emplace();
      list->emplace_back(text);
      break;
    }
    case ValueKind::StringToString: {
      auto pairs = parsePairs(text);
      RETURN_IF_ERROR(pairs);
      StringMap& map = *std::get<StringMap*>(value);
      if (firstOccurrence || !map) map.emplace();
      // Keys already present are overwritten and others kept: {a=1, c=3} followed by "a=2,b=5"
      // gives {a=2, b=5, c=3}.
      for (auto& [key, pairValue] : *pairs) (*map)[key] = std::move(pairValue);
      break;
    }
  }
  return {};
}

std::string ShellOption::ValueText() const {
  switch (kind) {
    case ValueKind::String:
      return *std::get<std::string*>(value);
    case ValueKind::Bool:
      // The switch test has to come first, since std::get<bool*> throws when no variable is bound.
      // A switch thus reads "false".
      return !IsSwitch() && *std::get<bool*>(value) ? "true" : "false";
    case ValueKind::StringArray:
      return listText(*std::get<StringList*>(value));
    case ValueKind::StringToString:
      return mapText(*std::get<StringMap*>(value));
  }
  return "";
}

ShellOption* OptionSet::Lookup(std::string_view longName) const {
  auto found = byName.find(longName);
  return found == byName.end() ? nullptr : found->second;
}

ShellOption* OptionSet::LookupShorthand(char shorthand) const {
  auto found = byShorthand.find(shorthand);
  return found == byShorthand.end() ? nullptr : found->second;
}

// The first option to claim a letter keeps it. An option with a new name but a taken shorthand is
// still added, and is then found by its long name only.
void OptionSet::AddShared(ShellOption* option) {
  if (byName.contains(option->name)) return;
  byName.emplace(option->name, option);
  inDefinitionOrder.push_back(option);
  if (option->shorthand.size() == 1) byShorthand.emplace(option->shorthand[0], option);
}

ShellOption& DefineString(OptionSet& set, std::string_view name, std::string_view shorthand,
                          std::string& variable, std::string_view defaultValue,
                          std::string_view usage) {
  return defineBound(set, name, shorthand, ValueKind::String, variable, std::string(defaultValue),
                     usage);
}

ShellOption& DefineBool(OptionSet& set, std::string_view name, std::string_view shorthand,
                        bool& variable, bool defaultValue, std::string_view usage) {
  return defineBound(set, name, shorthand, ValueKind::Bool, variable, defaultValue, usage);
}

ShellOption& DefineStringArray(OptionSet& set, std::string_view name, std::string_view shorthand,
                               StringList& variable, StringList defaultValue,
                               std::string_view usage) {
  return defineBound(set, name, shorthand, ValueKind::StringArray, variable,
                     std::move(defaultValue), usage);
}

ShellOption& DefineStringMap(OptionSet& set, std::string_view name, std::string_view shorthand,
                             StringMap& variable, StringMap defaultValue, std::string_view usage) {
  return defineBound(set, name, shorthand, ValueKind::StringToString, variable,
                     std::move(defaultValue), usage);
}

// Leaves `value` empty, which is what IsSwitch tests.
ShellOption& DefineSwitch(OptionSet& set, std::string_view name, std::string_view shorthand,
                          std::string_view usage) {
  auto option = std::make_unique<ShellOption>();
  option->kind = ValueKind::Bool;
  option->usage = std::string(usage);
  option->noValueDefault = "true";
  return define(set, name, shorthand, std::move(option));
}

void MarkRequired(OptionSet& set, std::string_view name) { mustFind(set, name).required = true; }

void MarkFileName(OptionSet& set, std::string_view name, std::vector<std::string> extensions) {
  ShellOption& option = mustFind(set, name);
  option.fileName = true;
  option.extensions = std::move(extensions);
}

void MarkDirectory(OptionSet& set, std::string_view name) { mustFind(set, name).directory = true; }

}  // namespace shell
