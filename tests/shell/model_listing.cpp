#include "tests/shell/model_listing.h"

#include <iomanip>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "internal/shell/built_ins.h"
#include "internal/shell/parse.h"
#include "internal/shell/resolve.h"
#include "internal/shell/run_context.h"
#include "tests/shell/program_trees.h"

namespace shell::model {
namespace {

using Words = std::vector<std::string>;

// Command words of both trees, near misses and the shell's own commands.
const Words kCommands = {"get",
                         "set",
                         "del",
                         "get-array",
                         "get-map",
                         "set-array",
                         "set-map",
                         "help",
                         "completion",
                         "bash",
                         "zsh",
                         "fish",
                         "powershell",
                         "generate",
                         "ca",
                         "client-cert",
                         "server-cert",
                         "__complete",
                         "__completeNoDesc",
                         "gt",
                         "Get",
                         "se",
                         "foo",
                         "ge"};
const Words kLongNames = {"name",        "name",
                          "output-dir",  "common-name",
                          "common-name", "ca",
                          "ca-key",      "ips",
                          "dns-names",   "value",
                          "value",       "value-file",
                          "help",        "no-descriptions",
                          "nope",        "v",
                          "h",           "",
                          "-x",          "val"};
const std::string kLetters = "hhvvvfffnnnx=t.e";
const Words kValues = {"x",       "k",    "a=1",   "a=1,b=2", "\"a=1\"", "a=b=c", "\"",
                       "1.2.3.4", "true", "false", "maybe",   "",        ",",     "a=1,b"};
const Words kOddWords = {"-",        "--n",     "-n",    "-v",   "--ca", "--",  "-",
                         "",         "-test.v", "---x",  "--=x", "-=",   "-h=", "--help=false",
                         "-vtest.v", "-test.",  "--ca=", "set-", "--val"};

const std::string& pick(std::mt19937& random, const Words& from) {
  return from[random() % from.size()];
}

std::string randomWord(std::mt19937& random) {
  switch (random() % 10) {
    case 0:
      return pick(random, kCommands);
    case 1:
    case 2:
    case 3: {
      std::string word = "--" + pick(random, kLongNames);
      if (random() % 3 == 0) word += "=" + pick(random, kValues);
      return word;
    }
    case 4:
    case 5:
    case 6: {
      std::string word = "-";
      for (int n = 1 + static_cast<int>(random() % 3); n > 0; --n) {
        word.push_back(kLetters[random() % kLetters.size()]);
      }
      if (random() % 4 == 0) word += pick(random, kValues);
      return word;
    }
    case 7:
    case 8:
      return pick(random, kValues);
    default:
      return pick(random, kOddWords);
  }
}

const std::vector<Words> kKeyvanePaths = {
    {"get"},     {"set"},  {"del"},         {"get-array"},  {"get-map"},           {"set-array"},
    {"set-map"}, {"help"}, {"help", "get"}, {"completion"}, {"completion", "bash"}};
const std::vector<Words> kCertloomPaths = {
    {"generate"}, {"generate", "ca"},   {"generate", "client-cert"}, {"generate", "server-cert"},
    {"help"},     {"help", "generate"}, {"completion", "zsh"}};

// Options as the programs' commands take them, with their values, and
// positional arguments.
const std::vector<Words> kKeyvaneOptions = {
    {"-v", "x"}, {"--value", "a=1"}, {"--value=a=1,b=2"},  {"-vx"},
    {"-v=a=1"},  {"-f", "file"},     {"--value-file", ""}, {"-fv"},
    {"-h"},      {"--help=false"},   {"-test.v"}};
const std::vector<Words> kCertloomOptions = {
    {"--name", "x"},       {"-n", "x"},       {"-nx"},        {"-n=x"},
    {"--output-dir", "d"}, {"--ca", "c"},     {"--ca-key=k"}, {"--common-name", "cn"},
    {"--ips", "1.2.3.4"},  {"--dns-names=d"}, {"-h"},         {"--help=true"},
    {"--no-descriptions"}};
const Words kPositional = {"k", "v", "--", "extra", "-"};

// A line made of units (an option with its value, or one random word) with a
// command path of the program spread between them, since options may stand
// before subcommand words. Every other line takes its options from the
// programs' own and ends in positional arguments; a few have no path.
Words randomLine(std::mt19937& random, bool keyvane) {
  bool wellFormed = random() % 2 == 0;
  const auto& options = keyvane ? kKeyvaneOptions : kCertloomOptions;
  std::vector<Words> units;
  for (int n = static_cast<int>(random() % 6); n > 0; --n) {
    units.push_back(wellFormed ? options[random() % options.size()] : Words{randomWord(random)});
  }
  const auto& paths = keyvane ? kKeyvanePaths : kCertloomPaths;
  if (random() % 5 != 0) {
    std::size_t at = 0;
    for (const std::string& word : paths[random() % paths.size()]) {
      at += random() % (units.size() - at + 1);
      units.insert(units.begin() + static_cast<std::ptrdiff_t>(at), Words{word});
      ++at;
    }
  }
  if (wellFormed) {
    for (int n = static_cast<int>(random() % 3); n > 0; --n) {
      units.push_back({pick(random, kPositional)});
    }
  }
  Words words;
  for (const Words& unit : units) words.insert(words.end(), unit.begin(), unit.end());
  // Lines that end in an option still waiting for its value, and current
  // words of a completion request.
  if (random() % 4 == 0 && !words.empty()) words.pop_back();
  if (random() % 3 == 0) words.push_back(randomWord(random));
  return words;
}

// Lines where the readers' rules meet: values that look like options, words
// after "--", shorthand groups, "=" in odd places, options at the end that
// still wait for their value.
const std::vector<Words> kEdgeLines = {
    {"set-map", "k", "-v", "-"},
    {"set-map", "k", "-hv", "-"},
    {"set-map", "k", "--value", "-"},
    {"set-array", "k", "-v", "-"},
    {"set-map", "k", "-v"},
    {"set-map", "k", "-v", "--"},
    {"set-array", "-vf", ""},
    {"set-array", "-hv", ""},
    {"set-array", "-fv", "x"},
    {"set-array", "--v", ""},
    {"set-array", "--v=", ""},
    {"set-array", "-test.v", ""},
    {"get", "--", "-"},
    {"get", "--", "--bad", ""},
    {"get", "-h", ""},
    {"get", "--help=false", ""},
    {"get", "-=", ""},
    {"get", "-="},
    {"get", "-h="},
    {"-h", "get"},
    {"--help", "get"},
    {"-hv", "get"},
    {"-v", "get", "k"},
    {"--nope", "get"},
    {"--nope", "get", "k"},
    {"-=", "get", "k"},
    {"--=x", "get", "k"},
    {"---x", "get", "k"},
    {"", "get", "k"},
    {"-", "get", "k"},
    {"get", "-test.v", "k"},
    {"get", "k", "--", "-h"},
    {"generate", "--output-dir", ""},
    {"generate", "--output-dir=sub"},
    {"generate", "-n", ""},
    {"generate", "-nx", "ca", "--common-name", "y"},
    {"-n", "x", "generate", "ca"},
    {"--name", "generate", "ca"},
    {"generate", "--name", "ca", ""},
    {"generate", "ca", "--ca", ""},
    {"completion", "bash", "--no-descriptions", "x"},
    {"__complete", "__complete", ""},
    {"help", "--", "get"},
};

std::string escaped(std::string_view text) {
  std::ostringstream out;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out << "\\\\";
    } else if (c == '\n') {
      out << "\\n";
    } else if (c == '\t') {
      out << "\\t";
    } else if (byte < 0x20 || byte >= 0x7f) {
      out << "\\x" << std::hex << std::setw(2) << std::setfill('0') << unsigned(byte) << std::dec;
    } else {
      out << c;
    }
  }
  return out.str();
}

std::string listed(const Words& words) {
  std::string text = "[";
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += " ";
    text += "<" + escaped(words[i]) + ">";
  }
  return text + "]";
}

// What the words gave each option of the chosen command.
std::string optionValues(const ShellCommand& command, const GivenOptions& given) {
  std::string text;
  for (const auto& [name, option] : MergedOptions(command).byName) {
    if (!given.Given(*option)) continue;
    std::string value =
        option->IsSwitch() ? (given.BoolValue(*option) ? "true" : "false") : option->ValueText();
    text += " " + name + "=" + escaped(value);
  }
  return text;
}

// The programs' own commands get an action that lists its positional
// arguments and the options given.
base::Result<void> listAction(RunContext& run, const Words& args) {
  run.out << "action " << CommandPath(run.Command()) << " " << listed(args)
          << optionValues(run.Command(), run.options) << "\n";
  return {};
}

// One program's tree, built fresh for each use so that no option value
// carries over from one line to the next.
class Program {
 public:
  explicit Program(bool keyvane) : keyvane_(keyvane) {}

  const ShellCommand& Tree() {
    keyvaneTree_ = keyvane_ ? fixtures::NewKeyvaneTree() : nullptr;
    certloomTree_ = keyvane_ ? nullptr : fixtures::NewCertloomTree();
    ShellCommand& root = keyvane_ ? *keyvaneTree_->root : *certloomTree_->root;
    fixtures::ReplaceActions(root, listAction);
    return root;
  }

  std::string_view Name() const { return keyvane_ ? "keyvane" : "certloom"; }

 private:
  bool keyvane_;
  std::unique_ptr<fixtures::KeyvaneTree> keyvaneTree_;
  std::unique_ptr<fixtures::CertloomTree> certloomTree_;
};

std::string paths(const std::vector<std::string>& names) { return listed(names); }

void listResolutionAndParse(std::ostream& out, Program& program, const Words& words) {
  const ShellCommand& root = program.Tree();
  Visibility visibility = VisibilityFor(root, words);
  Resolution found = Resolve(root, words, visibility);
  std::vector<std::string> path;
  for (const auto* command : found.path) path.push_back(CommandPath(*command));
  out << "R " << (visibility.completionRequest ? "r" : "-")
      << (visibility.completionOnDemand ? "c" : "-") << " " << paths(path) << " "
      << listed(found.calledAs) << " " << listed(found.rest) << " "
      << (found.error ? escaped(found.error->message()) : "ok") << "\n";

  GivenOptions given;
  auto parsed = ParseOptions(*found.command, found.rest, given);
  out << "P ";
  if (parsed) {
    out << listed(*parsed) << optionValues(*found.command, given) << "\n";
  } else {
    out << "error " << escaped(parsed.error().message()) << "\n";
  }
}

void listRun(std::ostream& out, char tag, Program& program, const Words& words) {
  fixtures::RunResult run = fixtures::RunLine(program.Tree(), words);
  out << tag << " " << (run.command ? CommandPath(*run.command) : "-") << " "
      << (run.error ? escaped(run.error->message()) : "ok") << " out=" << escaped(run.out)
      << " err=" << escaped(run.err) << "\n";
}

void listLine(std::ostream& out, Program& program, const Words& words) {
  out << "# " << program.Name() << " " << listed(words) << "\n";
  listResolutionAndParse(out, program, words);
  Words request = {"__complete"};
  request.insert(request.end(), words.begin(), words.end());
  listRun(out, 'C', program, request);
  listRun(out, 'X', program, words);
}

}  // namespace

void WriteListing(std::ostream& out, std::uint32_t seed, int count) {
  std::mt19937 random(seed);
  Program programs[] = {Program(true), Program(false)};
  for (const Words& words : kEdgeLines) {
    for (Program& program : programs) listLine(out, program, words);
  }
  for (int line = 0; line < count; ++line) {
    for (Program& program : programs) {
      listLine(out, program, randomLine(random, program.Name() == "keyvane"));
    }
  }
}

std::string Digest(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  std::ostringstream out;
  out << std::hex << std::setw(16) << std::setfill('0') << hash;
  return out.str();
}

}  // namespace shell::model
