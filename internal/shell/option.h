// Options of a command: the four value kinds, option sets and the
// registration operations that define and mark options.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "internal/base/error.h"

namespace shell {

/// A list option's value: absent (nullopt) is kept apart from an empty list.
using StringList = std::optional<std::vector<std::string>>;
/// A map option's value: absent (nullopt) is kept apart from an empty map.
using StringMap = std::optional<std::map<std::string, std::string>>;

enum class ValueKind { String, Bool, StringArray, StringToString };

/// The text of a bool value: 1, t, T, TRUE, true, True or their false
/// counterparts 0, f, F, FALSE, false, False.
base::Result<bool> ParseBool(std::string_view text);

/// "string", "bool", "stringArray" or "stringToString".
std::string_view KindName(ValueKind kind);

struct ShellOption {
  std::string name;       // long name, without dashes
  std::string shorthand;  // empty or one ASCII character
  std::string usage;
  ValueKind kind = ValueKind::String;
  // The program's variable; none for a switch, whose value the run keeps.
  std::variant<std::monostate, std::string*, bool*, StringList*, StringMap*> value;
  std::string defaultText;     // the value's text form at definition time
  std::string noValueDefault;  // "true" for bool options, else empty
  bool hidden = false;
  bool required = false;
  bool fileName = false;
  std::vector<std::string> extensions;  // of the file-name mark
  bool directory = false;
  std::vector<std::string> groups;  // at-least-one groups: member names joined by " "
  bool builtInHelp = false;         // the shell's --help: not seen while resolving command words

  /// Applies one occurrence of the option with `text` to its variable; the
  /// first occurrence of a list or map replaces the default, later ones add
  /// to it. A rejected text gives the kind's message. Not for a switch.
  base::Result<void> Set(std::string_view text, bool firstOccurrence) const;

  /// A bool option bound to no variable (DefineSwitch).
  bool IsSwitch() const { return std::holds_alternative<std::monostate>(value); }

  /// The current value in its text form (as used for the default text).
  std::string ValueText() const;
};

/// The options of one command. A set owns the options defined in it; the
/// merged set of a command only refers to options owned elsewhere.
struct OptionSet {
  std::string name;  // the command's name
  std::vector<std::unique_ptr<ShellOption>> owned;
  std::vector<ShellOption*> inDefinitionOrder;
  std::map<std::string, ShellOption*, std::less<>> byName;  // ascending byte order
  std::map<char, ShellOption*> byShorthand;

  ShellOption* Lookup(std::string_view longName) const;
  ShellOption* LookupShorthand(char shorthand) const;
  /// Adds an option owned elsewhere unless one of that name is present.
  void AddShared(ShellOption* option);
};

// Registration. Each binds the option to `variable`, which is set to the
// default at once. Programming errors (a name defined twice, a bad or taken
// shorthand) throw base::Stop with the shell's message.
ShellOption& DefineString(OptionSet& set, std::string_view name, std::string_view shorthand,
                          std::string& variable, std::string_view defaultValue,
                          std::string_view usage);
ShellOption& DefineBool(OptionSet& set, std::string_view name, std::string_view shorthand,
                        bool& variable, bool defaultValue, std::string_view usage);
ShellOption& DefineStringArray(OptionSet& set, std::string_view name, std::string_view shorthand,
                               StringList& variable, StringList defaultValue,
                               std::string_view usage);
ShellOption& DefineStringMap(OptionSet& set, std::string_view name, std::string_view shorthand,
                             StringMap& variable, StringMap defaultValue, std::string_view usage);

/// A bool option, false by default, bound to no variable: the run keeps
/// what its words give it (GivenOptions). For the shell's own options.
ShellOption& DefineSwitch(OptionSet& set, std::string_view name, std::string_view shorthand,
                          std::string_view usage);

/// Marks; each throws base::Stop when `name` is not defined in `set`.
void MarkRequired(OptionSet& set, std::string_view name);
void MarkFileName(OptionSet& set, std::string_view name, std::vector<std::string> extensions = {});
void MarkDirectory(OptionSet& set, std::string_view name);

}  // namespace shell
