/*
 * Generates completion scripts for bash, zsh and fish from a program's parsed usage text.
 * UsageCompletionScript reduces the usage to a list of options with the kind of value each takes,
 * and the function for the chosen shell turns that list into script text. The scripts hold the
 * option names as fixed words and do not ask the program, so they must be generated anew when the
 * usage changes.
 */
#include "tools/docgen/usage_completion.h"

#include <vector>

namespace docgen {
namespace {

enum class ValueKind { none, text, file, directory };

struct CompletedOption {
  std::string name;  // "--ca"
  std::string description;
  ValueKind value;
};

// The value's name in the usage decides what is completed: FILE gives files, DIR folders, and
// another name such as PORT free text. The comparison is exact, so "file" in lower case counts as
// text.
std::vector<CompletedOption> completedOptions(const ParsedUsage& usage) {
  std::vector<CompletedOption> options;
  for (const UsageOption& option : usage.options) {
    ValueKind value = option.valueName.empty()     ? ValueKind::none
                      : option.valueName == "FILE" ? ValueKind::file
                      : option.valueName == "DIR"  ? ValueKind::directory
                                                   : ValueKind::text;
    options.push_back({option.name, option.text, value});
  }
  // Added here, so usage.options must not list --help as well or it would be offered twice.
  options.push_back({"--help", "print the usage and end", ValueKind::none});
  return options;
}

// "keyvane-devserver" as part of a shell function's name.
std::string identifier(std::string_view program) {
  std::string name(program);
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

// A text in single quotes for the shells, a quote inside as '\''.
std::string singleQuoted(std::string_view text) {
  // A single-quoted shell string cannot hold a quote, so the string is closed, an escaped quote
  // added and a new string opened: it's becomes 'it'\''s'.
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Joins the names as a pattern for a bash case, for example "--ca|--cert", and returns an empty
// string when no option has that kind.
std::string namesWith(const std::vector<CompletedOption>& options, ValueKind value) {
  std::string names;
  for (const CompletedOption& option : options) {
    if (option.value == value) names += (names.empty() ? "" : "|") + option.name;
  }
  return names;
}

std::string bashScript(std::string_view program, const std::vector<CompletedOption>& options) {
  const std::string function = "_" + identifier(program);
  std::string words = "-h";
  for (const CompletedOption& option : options) words += " " + option.name;
  std::string cases;
  // Leaves the case out when no option matches, as a ")" without a pattern is a syntax error in
  // bash.
  auto addCase = [&](ValueKind value, std::string_view action) {
    std::string names = namesWith(options, value);
    if (!names.empty())
      cases += "        " + names + ")\n" + std::string(action) + "            return ;;\n";
  };
  addCase(ValueKind::file,
          "            mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
          "            compopt -o filenames 2>/dev/null\n");
  addCase(ValueKind::directory,
          "            mapfile -t COMPREPLY < <(compgen -d -- \"$cur\")\n"
          "            compopt -o filenames 2>/dev/null\n");
  // With no action the case just returns with COMPREPLY empty, so option names are not offered
  // where a value is due.
  addCase(ValueKind::text, "");
  // For "--ca=pk" bash may pass the words --ca, = and pk: prev is then "=", and the script takes
  // the word two back, --ca, to pick the case.
  return "# Shell completion of " + std::string(program) +
         " for bash.\n"
         "\n" +
         function +
         "()\n"
         "{\n"
         "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]-}\n"
         "    # \"--name=value\" comes as \"--name\" \"=\" \"value\" when \"=\" breaks words.\n"
         "    if [[ $cur == = ]]; then\n"
         "        cur=\n"
         "    elif [[ $prev == = ]]; then\n"
         "        prev=${COMP_WORDS[COMP_CWORD - 2]-}\n"
         "    fi\n"
         "    COMPREPLY=()\n"
         "    case $prev in\n" +
         cases +
         "    esac\n"
         "    [[ $cur == -* || -z $cur ]] || return\n"
         "    mapfile -t COMPREPLY < <(compgen -W " +
         singleQuoted(words) +
         " -- \"$cur\")\n"
         "}\n"
         "\n"
         "complete -F " +
         function + " " + std::string(program) + "\n";
}

// Inside the brackets of an _arguments description.
std::string zshDescription(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    // An unescaped "]" would end the description early; "[x]" is written as "\[x\]".
    if (c == ']' || c == '[' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::string zshScript(std::string_view program, const std::vector<CompletedOption>& options) {
  const std::string function = "_" + std::string(program);
  std::string arguments;
  for (const CompletedOption& option : options) {
    std::string description = "[" + zshDescription(option.description) + "]";
    std::string argument;
    if (option.name == "--help") {
      // Brace expansion makes one argument each of -h and --help, which exclude each other.
      argument = "'(-h --help)'{-h,--help}" + singleQuoted(description);
    } else {
      // The "=" lets the value follow either as the next word or after an equals sign: a file
      // option gives --ca=[text]:file:_files.
      std::string text = option.name + (option.value == ValueKind::none ? "" : "=") + description;
      if (option.value == ValueKind::file) text += ":file:_files";
      if (option.value == ValueKind::directory) text += ":folder:_files -/";
      if (option.value == ValueKind::text) text += ":value: ";
      argument = singleQuoted(text);
    }
    arguments += " \\\n        " + argument;
  }
  // The #compdef line registers a copy found in fpath, the compdef call one that is sourced.
  return "#compdef " + std::string(program) + "\ncompdef " + function + " " + std::string(program) +
         "\n\n# Shell completion of " + std::string(program) + " for zsh.\n\n" + function +
         "()\n{\n    _arguments -s" + arguments +
         "\n}\n\n# Loaded from fpath, this file is the body of " + function +
         ": answer at once.\nif [[ ${funcstack[1]-} == " + function + " ]]; then\n    " + function +
         " \"$@\"\nfi\n";
}

std::string fishScript(std::string_view program, const std::vector<CompletedOption>& options) {
  const std::string complete = "complete -c " + std::string(program);
  std::string script = "# Shell completion of " + std::string(program) +
                       " for fish.\n\n# No arguments but options: no files unless an option "
                       "takes one.\n" +
                       complete + " -f\n";
  for (const CompletedOption& option : options) {
    std::string line = complete;
    if (option.name == "--help") line += " -s h";
    // fish takes long names without the dashes, so each name must begin with "--".
    line += " -l " + option.name.substr(2);
    // -F brings file names back after the general -f above; -x, used for folders and free text,
    // requires a value and keeps files out.
    if (option.value == ValueKind::file) line += " -r -F";
    if (option.value == ValueKind::directory) {
      line += " -x -a '(__fish_complete_directories (commandline -ct))'";
    }
    if (option.value == ValueKind::text) line += " -x";
    script += line + " -d " + singleQuoted(option.description) + "\n";
  }
  return script;
}

}  // namespace

base::Result<std::string> UsageCompletionScript(std::string_view program, const ParsedUsage& usage,
                                                std::string_view shell) {
  std::vector<CompletedOption> options = completedOptions(usage);
  if (shell == "bash") return bashScript(program, options);
  if (shell == "zsh") return zshScript(program, options);
  if (shell == "fish") return fishScript(program, options);
  return base::Fail("no completion script for the shell \"" + std::string(shell) + "\"");
}

}  // namespace docgen
