#include "internal/shell/completion_request.h"

#include <algorithm>
#include <optional>
#include <set>

#include "internal/base/file.h"
#include "internal/base/quote.h"
#include "internal/shell/checks.h"
#include "internal/shell/completion_directive.h"
#include "internal/shell/parse.h"
#include "internal/shell/resolve.h"
#include "internal/shell/run_context.h"
#include "internal/shell/scan.h"

namespace shell {
namespace {

constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

// What the request prints: candidates and a directive, or an error to log.
struct Reply {
  Reply() = default;
  Reply(std::vector<std::string> lines, unsigned bits)
      : candidates(std::move(lines)), directive(bits) {}
  explicit Reply(base::Error failure) : error(std::move(failure)) {}

  std::vector<std::string> candidates;
  unsigned directive = kDirectiveDefault;
  std::optional<base::Error> error;
};

Reply failure(std::string message) { return Reply(base::Error(std::move(message))); }

// What the current word stands for: an argument (neither field set), an
// option name, or the value of an option.
struct Target {
  std::vector<std::string> words;  // the words left for option parsing
  std::string current;             // the current word, without "-x=" or "--name="
  bool optionName = false;
  const ShellOption* valueOf = nullptr;
  std::optional<std::string> droppedWord;  // the option word that takes the value
  std::optional<base::Error> error;        // an option that the command lacks
};

// Names of one character are shorthands, whatever dashes they were typed
// with: "--v=" completes the value of -v.
const ShellOption* findOption(const ShellCommand& command, std::string_view name) {
  const OptionSet& merged = MergedOptions(command);
  return name.size() == 1 ? merged.LookupShorthand(name[0]) : merged.Lookup(name);
}

// The option whose value the current word may be: named in the current word
// before its "=" ("--name=", or the letter before "=" in "-abc="), or by the
// word before it. That word counts when it is an option word without "="
// ("--name", or a group whose last letter names the option: "-hv" for -v),
// whatever came before it.
std::optional<std::string> valueOptionName(Target& target, const std::string& current) {
  if (current.starts_with('-')) {
    std::size_t equals = current.find('=');
    if (equals == std::string::npos) {
      target.optionName = true;
      return std::nullopt;
    }
    target.current = current.substr(equals + 1);
    Word word = ScanWord(current);
    if (word.shape == WordShape::Long) return std::string(word.name);
    return current.substr(equals - 1, 1);
  }
  if (target.words.empty()) return std::nullopt;
  const std::string& last = target.words.back();
  Word word = ScanWord(last);
  if (last.find('=') != std::string::npos) return std::nullopt;
  if (word.shape != WordShape::Long && word.shape != WordShape::Shorthands) return std::nullopt;
  std::string name(word.shape == WordShape::Long ? word.name
                                                 : word.name.substr(word.name.size() - 1));
  target.droppedWord = std::move(target.words.back());
  target.words.pop_back();
  return name;
}

Target detectTarget(const ShellCommand& command, std::vector<std::string> words,
                    const std::string& current) {
  Target target;
  target.words = std::move(words);
  target.current = current;
  std::optional<std::string> name = valueOptionName(target, current);
  if (!name) return target;
  const ShellOption* option = findOption(command, *name);
  if (!option) {
    target.error =
        base::Error("Subcommand '" + command.Name() + "' does not support flag '" + *name + "'");
    return target;
  }
  if (!option->noValueDefault.empty() && target.droppedWord) {
    // A switch takes no value: the current word is an argument after all.
    target.words.push_back(*target.droppedWord);
    target.droppedWord.reset();
    return target;
  }
  target.valueOf = option;
  return target;
}

// After "--" nothing is an option: the current word is taken as it was typed.
void treatAsArgument(Target& target, const std::string& typed,
                     std::vector<std::string>& positional) {
  if (target.droppedWord) positional.push_back(*target.droppedWord);
  target.droppedWord.reset();
  target.current = typed;
  target.optionName = false;
  target.valueOf = nullptr;
  target.error.reset();
}

struct ParsedWords {
  std::vector<std::string> positional;
  bool optionsOpen = true;  // no "--" among the words ended the options
};

bool waitsForValue(const Token& token) {
  return token.kind == TokenKind::Option && token.option && token.source == ValueSource::Missing;
}

// The words are parsed once, read as the request's words have always been
// read: as though a "--" followed them. An option at their end that still
// waits for its value is thus offered "--": a map option's refusal of it
// ("-- must be formatted as key=value") is the error, else the missing value.
base::Result<std::vector<std::string>> parseAsIfEnded(const std::vector<Token>& tokens,
                                                      GivenOptions& given) {
  if (tokens.empty() || !waitsForValue(tokens.back())) return ApplyTokens(tokens, given);
  std::span<const Token> before(tokens.data(), tokens.size() - 1);
  RETURN_IF_ERROR(ApplyTokens(before, given));
  RETURN_IF_ERROR(ApplyValue(*tokens.back().option, "--", given));
  return ApplyTokens(std::span(&tokens.back(), 1), given);
}

base::Result<ParsedWords> parsePreceding(const ShellCommand& command,
                                         const std::vector<std::string>& words,
                                         GivenOptions& given) {
  std::vector<Token> tokens = Tokenize(words, MergedOptions(command));
  auto positional = parseAsIfEnded(tokens, given);
  if (!positional) {
    return base::Fail("Error while parsing flags from args " + base::PlainList(words) + ": " +
                      positional.error().message());
  }
  bool open = std::none_of(tokens.begin(), tokens.end(),
                           [](const Token& token) { return token.kind == TokenKind::EndMark; });
  return ParsedWords{std::move(*positional), open};
}

bool groupUnmet(const OptionSet& merged, const std::string& group, const GivenOptions& given) {
  std::optional<bool> met = GroupGiven(merged, group, given);
  return met && !*met;  // a group with an undefined member is not checked
}

// The options still to be given: the required ones, and every member of an
// at-least-one group of which no member has been given yet.
std::set<const ShellOption*> missingOptions(const ShellCommand& command,
                                            const GivenOptions& given) {
  const OptionSet& merged = MergedOptions(command);
  std::set<const ShellOption*> missing;
  for (const auto& [name, option] : merged.byName) {
    if (given.Given(*option)) continue;
    bool inUnmetGroup =
        std::any_of(option->groups.begin(), option->groups.end(),
                    [&](const std::string& g) { return groupUnmet(merged, g, given); });
    if (option->required || inUnmetGroup) missing.insert(option);
  }
  return missing;
}

void offerOption(const ShellOption& option, std::string_view current,
                 std::vector<std::string>& candidates) {
  if (option.hidden) return;
  std::string longForm = "--" + option.name;
  if (longForm.starts_with(current)) candidates.push_back(longForm + "\t" + option.usage);
  if (option.shorthand.empty()) return;
  std::string shortForm = "-" + option.shorthand;
  if (shortForm.starts_with(current)) candidates.push_back(shortForm + "\t" + option.usage);
}

// Visits the inherited options, then the local ones, each group in name order.
template <class Visit>
void forEachOption(const ShellCommand& command, Visit visit) {
  for (ShellOption* option : InheritedOptionsOf(command)) visit(*option);
  for (ShellOption* option : LocalOptionsOf(command)) visit(*option);
}

void offerMissing(const ShellCommand& command, const std::set<const ShellOption*>& missing,
                  std::string_view current, std::vector<std::string>& candidates) {
  forEachOption(command, [&](const ShellOption& option) {
    if (missing.contains(&option)) offerOption(option, current, candidates);
  });
}

bool repeatable(const ShellOption& option) {
  return option.kind == ValueKind::StringArray || option.kind == ValueKind::StringToString;
}

Reply completeOptionName(const ShellCommand& command, const GivenOptions& given,
                         const std::set<const ShellOption*>& missing, std::string_view current) {
  Reply answer({}, kDirectiveNoFileComp);
  offerMissing(command, missing, current, answer.candidates);
  if (answer.candidates.empty()) {
    forEachOption(command, [&](const ShellOption& option) {
      if (!given.Given(option) || repeatable(option))
        offerOption(option, current, answer.candidates);
    });
  }
  if (answer.candidates.size() == 1 && answer.candidates.front().ends_with('=')) {
    answer.directive = kDirectiveNoSpace;
  }
  return answer;
}

Reply completeValue(const ShellOption& option) {
  if (option.fileName && !option.extensions.empty()) {
    return {option.extensions, kDirectiveFilterFileExt};
  }
  // A directory mark records no directory to complete in, so it has no candidate.
  if (option.directory) return {{}, kDirectiveFilterDirs};
  return {};
}

bool localOptionGiven(const ShellCommand& command, const GivenOptions& given) {
  if (!command.local) return false;
  return std::any_of(command.local->owned.begin(), command.local->owned.end(),
                     [&](const auto& option) { return given.Given(*option); });
}

Reply completeArgument(const ShellCommand& command, const Visibility& visibility,
                       const GivenOptions& given, const std::set<const ShellOption*>& missing,
                       const std::vector<std::string>& positional, const std::string& current) {
  Reply answer;
  if (positional.empty() && !localOptionGiven(command, given)) {
    for (ShellCommand* child : VisibleChildren(command, visibility)) {
      if (!IsAvailable(*child, visibility) && child->builtIn != BuiltIn::Help) continue;
      answer.directive = kDirectiveNoFileComp;
      if (child->Name().starts_with(current)) {
        answer.candidates.push_back(child->Name() + "\t" + child->shortDescription);
      }
    }
  }
  offerMissing(command, missing, current, answer.candidates);
  if (command.argumentCompletion) {
    CompletionAnswer own = command.argumentCompletion(command, positional, current);
    answer.candidates.insert(answer.candidates.end(), own.candidates.begin(), own.candidates.end());
    answer.directive = own.directive;
  }
  return answer;
}

Reply complete(const ShellCommand& root, const Visibility& visibility, GivenOptions& given,
               const std::vector<std::string>& args) {
  std::vector<std::string> preceding(args.begin(), args.end() - 1);
  const std::string& typed = args.back();
  Resolution found = Resolve(root, preceding, visibility);
  if (found.error) {
    return failure("unable to find a command for arguments: " + base::PlainList(preceding));
  }
  const ShellCommand& command = *found.command;

  Target target = detectTarget(command, std::move(found.rest), typed);
  auto parsed = parsePreceding(command, target.words, given);
  if (!parsed) return failure(parsed.error().message());
  std::vector<std::string> positional = std::move(parsed->positional);
  if (!parsed->optionsOpen) treatAsArgument(target, typed, positional);
  if (target.error) return Reply(*target.error);

  const ShellOption* help = MergedOptions(command).Lookup("help");
  if (help && given.Given(*help)) return {{}, kDirectiveNoFileComp};

  std::set<const ShellOption*> missing = missingOptions(command, given);
  if (target.optionName) return completeOptionName(command, given, missing, target.current);
  if (target.valueOf) return completeValue(*target.valueOf);
  return completeArgument(command, visibility, given, missing, positional, target.current);
}

std::string lookup(const base::Environment& env, const std::string& name) {
  return env(name).value_or("");
}

bool descriptionsOff(const base::Environment& env, std::string_view rootName) {
  std::string value = lookup(env, CompletionVariable(rootName, "COMPLETION_DESCRIPTIONS"));
  if (value.empty())
    value = lookup(env, CompletionVariable(kSharedPrefix, "COMPLETION_DESCRIPTIONS"));
  base::Result<bool> parsed = ParseBool(value);
  return parsed && !*parsed;
}

bool activeHelpOff(const base::Environment& env, std::string_view rootName) {
  return lookup(env, CompletionVariable(kSharedPrefix, "ACTIVE_HELP")) == "0" ||
         lookup(env, CompletionVariable(rootName, "ACTIVE_HELP")) == "0";
}

std::string candidateLine(std::string_view candidate, bool noDescriptions) {
  if (noDescriptions) candidate = candidate.substr(0, candidate.find('\t'));
  candidate = candidate.substr(0, candidate.find('\n'));
  std::size_t first = candidate.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) return "";
  std::size_t last = candidate.find_last_not_of(kWhiteSpace);
  return std::string(candidate.substr(first, last - first + 1));
}

// The log is a debugging aid: when it cannot be written, the answer goes out anyway.
void appendToDebugFile(const base::Environment& env, std::string_view line) {
  std::string path = lookup(env, "BASH_COMP_DEBUG_FILE");
  if (path.empty()) return;
  auto file = base::OutputFile::OpenForAppend(path, 0644);
  if (file) (void)file->Write(line);
}

void writeReply(RunContext& run, const Reply& answer) {
  const base::Environment& env = run.environment;
  std::string rootName = run.Root().Name();
  if (answer.error) {
    std::string line = "[Debug] [Error] " + answer.error->message() + "\n";
    run.err << line;
    appendToDebugFile(env, line);
  }
  bool noDescriptions =
      run.chosen.CalledAs() == kNoDescriptionsName || descriptionsOff(env, rootName);
  bool hintsOff = activeHelpOff(env, rootName);
  std::string text;
  for (const std::string& candidate : answer.candidates) {
    if (hintsOff && candidate.starts_with(kHintPrefix)) continue;
    text += candidateLine(candidate, noDescriptions) + "\n";
  }
  text += ":" + std::to_string(answer.directive) + "\n";
  run.out << text << std::flush;
  run.err << "Completion ended with directive: " << DirectiveNames(answer.directive) << "\n";
}

}  // namespace

base::Result<void> AnswerCompletionRequest(RunContext& run, const std::vector<std::string>& args) {
  // The argument rule guarantees the current word; an empty list still answers.
  Reply answer = args.empty() ? Reply{} : complete(run.Root(), run.visibility, run.options, args);
  writeReply(run, answer);
  return {};
}

std::string CompletionVariable(std::string_view rootName, std::string_view suffix) {
  std::string source = std::string(rootName) + "_" + std::string(suffix);
  std::string name;
  for (std::size_t at = 0; at < source.size();) {
    base::DecodedRune rune = base::DecodeRune(std::string_view(source).substr(at));
    char c = source[at];
    if (rune.length == 1 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    bool kept = rune.length == 1 && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
    name.push_back(kept ? c : '_');
    at += rune.length;
  }
  return name;
}

}  // namespace shell
