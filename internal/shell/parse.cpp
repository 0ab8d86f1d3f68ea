#include "internal/base/quote.h"
#include "internal/shell/resolve.h"

namespace shell {
namespace {

std::string displayName(const ShellOption& option) {
  if (option.shorthand.empty()) return "--" + option.name;
  return "-" + option.shorthand + ", --" + option.name;
}

// Reads options and positional arguments from a list of words, one word at a time.
class Parser {
 public:
  Parser(const OptionSet& options, const std::vector<std::string>& words, GivenOptions& given)
      : options_(options), words_(words), given_(given) {}

  base::Result<std::vector<std::string>> Run() {
    while (next_ < words_.size()) {
      const std::string& word = words_[next_++];
      base::Result<void> step;
      if (word == "--") {
        while (next_ < words_.size()) positional_.push_back(words_[next_++]);
      } else if (word.size() >= 3 && word.starts_with("--")) {
        step = parseLong(word);
      } else if (word.size() >= 2 && word[0] == '-') {
        step = parseShorthands(std::string_view(word).substr(1));
      } else {
        positional_.push_back(word);
      }
      RETURN_IF_ERROR(step);
    }
    return std::move(positional_);
  }

 private:
  base::Result<void> apply(const ShellOption& option, std::string_view value) {
    auto applied = given_.Apply(option, value);
    if (!applied) {
      return base::Fail("invalid argument " + base::Quote(value) + " for " +
                        base::Quote(displayName(option)) + " flag: " + applied.error().message());
    }
    return {};
  }

  const std::string* takeNextWord() {
    if (next_ >= words_.size()) return nullptr;
    return &words_[next_++];
  }

  base::Result<void> parseLong(const std::string& word) {
    std::string_view body = std::string_view(word).substr(2);
    std::string_view name = body.substr(0, body.find('='));
    if (name.empty() || name[0] == '-' || name[0] == '=') {
      return base::Fail("bad flag syntax: " + word);
    }
    const ShellOption* option = options_.Lookup(name);
    if (!option) return base::Fail("unknown flag: --" + std::string(name));
    if (name.size() < body.size()) return apply(*option, body.substr(name.size() + 1));
    if (!option->noValueDefault.empty()) return apply(*option, option->noValueDefault);
    const std::string* value = takeNextWord();
    if (!value) return base::Fail("flag needs an argument: --" + std::string(name));
    return apply(*option, *value);
  }

  base::Result<void> parseShorthands(std::string_view group) {
    while (!group.empty()) {
      if (group.starts_with("test.")) return {};
      char c = group[0];
      const ShellOption* option = options_.LookupShorthand(c);
      if (!option) {
        return base::Fail("unknown shorthand flag: " + base::QuoteChar(c) + " in -" +
                          std::string(group));
      }
      if (group.size() > 2 && group[1] == '=') return apply(*option, group.substr(2));
      if (!option->noValueDefault.empty()) {
        auto step = apply(*option, option->noValueDefault);
        if (!step) return step;
        group.remove_prefix(1);
        continue;
      }
      if (group.size() > 1) return apply(*option, group.substr(1));
      const std::string* value = takeNextWord();
      if (!value) {
        return base::Fail("flag needs an argument: " + base::QuoteChar(c) + " in -" +
                          std::string(group));
      }
      return apply(*option, *value);
    }
    return {};
  }

  const OptionSet& options_;
  const std::vector<std::string>& words_;
  GivenOptions& given_;
  std::vector<std::string> positional_;
  std::size_t next_ = 0;
};

}  // namespace

base::Result<std::vector<std::string>> ParseOptions(const ShellCommand& command,
                                                    const std::vector<std::string>& words,
                                                    GivenOptions& given) {
  return Parser(MergedOptions(command), words, given).Run();
}

}  // namespace shell
