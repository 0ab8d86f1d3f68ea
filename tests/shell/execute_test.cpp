/*
 * Runs command lines through the keyvane and certloom fixture trees and checks the way from words
 * to outcome: the command chosen, the options and positional words its action sees, and the text
 * on each stream. The fixtures' actions record their calls in the tree, so an empty list of calls
 * shows that a run stopped at help or at an error. Option values and calls stay in the tree after
 * a run, so table cases get a new one each, while the test about leftovers reuses one on purpose.
 * The argument rules and Resolve are also called directly.
 */
#include "internal/shell/execute.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "internal/shell/built_ins.h"
#include "internal/shell/resolve.h"
#include "internal/shell/run_context.h"
#include "tests/shell/program_trees.h"

namespace shell {
namespace {

using fixtures::NewCertloomTree;
using fixtures::NewKeyvaneTree;
using fixtures::RunLine;
using Args = std::vector<std::string>;

TEST(Resolution, ChoosesCommandAndPassesPositionals) {
  struct Case {
    Args args;
    std::string path;
    Args positional;
  };
  // An empty word before the command doesn't stop the search and isn't lost: it ends up ahead of k
  // among the positionals. Once set is chosen, get is a plain argument. A lone - is an argument
  // too, -- is dropped and shields -odd-key, and -test.v vanishes without an error or a
  // positional.
  const Case cases[] = {
      {{"get", "k"}, "keyvane get", {"k"}},
      {{"get", "--", "-odd-key"}, "keyvane get", {"-odd-key"}},
      {{"get", "-"}, "keyvane get", {"-"}},
      {{"get", ""}, "keyvane get", {""}},
      {{"", "set", "k"}, "keyvane set", {"", "k"}},
      {{"set", "k", "get"}, "keyvane set", {"k", "get"}},
      {{"get", "-test.v", "k"}, "keyvane get", {"k"}},
      {{"get", "--help=false", "k"}, "keyvane get", {"k"}},
  };
  for (const Case& c : cases) {
    auto tree = NewKeyvaneTree();
    auto run = RunLine(*tree->root, c.args);
    // The streamed message is evaluated only when the check fails, that is, when there is an error
    // to read.
    ASSERT_FALSE(run.error) << c.args[0] << ": " << run.error->message();
    ASSERT_EQ(tree->calls.size(), 1u) << run.err;
    EXPECT_EQ(tree->calls[0].path, c.path);
    EXPECT_EQ(tree->calls[0].args, c.positional);
    EXPECT_EQ(run.out + run.err, "");
  }
}

// --name may stand before, between or after the command words. The search has to step over its
// value, or x would be tried as a subcommand. Further words after ca are accepted as arguments.
TEST(Resolution, OptionsBeforeSubcommandWords) {
  for (Args args : {Args{"--name", "x", "generate", "ca", "--common-name", "y"},
                    Args{"generate", "--name", "x", "ca", "--common-name", "y"},
                    Args{"generate", "ca", "extra", "words", "--name", "x", "--common-name", "y"},
                    Args{"generate", "ca", "--name=x", "--common-name", "y"},
                    Args{"-n", "x", "generate", "ca", "--common-name", "y"}}) {
    auto tree = NewCertloomTree();
    auto run = RunLine(*tree->root, args);
    ASSERT_FALSE(run.error) << run.err;
    ASSERT_EQ(tree->calls.size(), 1u);
    EXPECT_EQ(tree->calls[0].path, "certloom generate ca");
    EXPECT_EQ(tree->options.name, "x");
    EXPECT_EQ(tree->options.commonName, "y");
  }
}

TEST(Resolution, HelpRequests) {
  struct Case {
    Args args;
    std::string heading;  // first line of the help printed
  };
  // Help wins over the argument rule: get takes one word, yet --help=true with three still prints
  // help. The option ahead of get gives the root's help. In -hv x the letter v takes x as its
  // value; without x the same group is an error instead of help.
  const Case cases[] = {
      {{}, "Interact with the Varnhold secrets service"},
      {{"-h", "get"}, "Interact with the Varnhold secrets service"},
      {{"--help", "get"}, "Interact with the Varnhold secrets service"},
      {{"get", "-h"}, "get [key]"},
      {{"get", "--help=true", "a", "b", "c"}, "get [key]"},
      {{"set-array", "-hv", "x"}, "set-array [key]"},
  };
  for (const Case& c : cases) {
    auto tree = NewKeyvaneTree();
    auto run = RunLine(*tree->root, c.args);
    EXPECT_FALSE(run.error);
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), c.heading);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(tree->calls.empty());
  }
  // For generate, a missing or unknown subcommand prints help, while an unknown word at the root
  // is an error.
  for (Args args : {Args{}, Args{"generate"}, Args{"generate", "foo"}}) {
    auto tree = NewCertloomTree();
    auto run = RunLine(*tree->root, args);
    EXPECT_FALSE(run.error);
    EXPECT_NE(run.out.find("Usage:"), std::string::npos);
    EXPECT_EQ(run.err, "");
  }
}

TEST(Resolution, UnknownCommandAtRootWithSuggestions) {
  struct Case {
    Args args;
    std::string word;
    std::vector<std::string> suggestions;
  };
  // Suggestions are compared in printed order, with get-array and get-map ahead of get. For gt,
  // get is one letter away and set two, and both are offered. hlp finds nothing although help is
  // one letter off. foo beats the --help after it, and x is passed over as the value of --value,
  // so zzz is the word reported.
  const Case cases[] = {
      {{"gt"}, "gt", {"get", "set"}},
      {{"se"}, "se", {"del", "get", "set-array", "set-map", "set"}},
      {{"Get"}, "Get", {"del", "get-array", "get-map", "get", "set"}},
      {{"GET-A"}, "GET-A", {"get-array", "get-map", "get"}},
      {{"hlp"}, "hlp", {}},
      {{"foo", "--help"}, "foo", {}},
      {{"--value", "x", "zzz", "get"}, "zzz", {}},
  };
  for (const Case& c : cases) {
    auto tree = NewKeyvaneTree();
    auto run = RunLine(*tree->root, c.args);
    std::string message = "unknown command \"" + c.word + "\" for \"keyvane\"";
    // A list of suggestions ends in a newline of its own and the report adds another, which leaves
    // an empty line before the Run hint. Without suggestions the hint follows the message
    // directly.
    if (!c.suggestions.empty()) {
      message += "\n\nDid you mean this?\n";
      for (const auto& name : c.suggestions) message += "\t" + name + "\n";
    }
    ASSERT_TRUE(run.error) << c.word;
    EXPECT_EQ(run.error->message(), message);
    EXPECT_EQ(run.err, "Error: " + message + "\nRun 'keyvane --help' for usage.\n");
    EXPECT_EQ(run.out, "");
    // No child matched, so the run names the root as its command.
    EXPECT_EQ(run.command, tree->root.get());
  }
  auto certloom = NewCertloomTree();
  auto run = RunLine(*certloom->root, {"foo"});
  ASSERT_TRUE(run.error);
  EXPECT_EQ(run.error->message(), "unknown command \"foo\" for \"certloom\"");
}

TEST(Resolution, GtReportExactly) {
  auto tree = NewKeyvaneTree();
  EXPECT_EQ(RunLine(*tree->root, {"gt"}).err,
            "Error: unknown command \"gt\" for \"keyvane\"\n\nDid you mean this?\n\tget\n\tset\n\n"
            "Run 'keyvane --help' for usage.\n");
}

// Failures after resolution: the message, then the usage text of the chosen
// command and an empty line.
TEST(Execution, FailuresInCheckOrder) {
  struct Case {
    bool certloom;
    Args args;
    std::string message;
  };
  // Several rows break two rules and show which is checked first. set-array without words reports
  // the count, not the unmet group; get --nope --help reports the unknown option, not help.
  // Missing required options are named together in sorted order. For -hx the message quotes the
  // group from the failing letter on, as -x.
  const Case cases[] = {
      {false, {"get"}, "accepts 1 arg(s), received 0"},
      {false, {"get", "a", "b"}, "accepts 1 arg(s), received 2"},
      {false, {"set", "k"}, "accepts 2 arg(s), received 1"},
      {false, {"set-array"}, "accepts 1 arg(s), received 0"},
      {false,
       {"set-array", "k"},
       "at least one of the flags in the group [value-file value] is required"},
      {false,
       {"set-map", "k"},
       "at least one of the flags in the group [value-file value] is required"},
      {false, {"get", "--nope", "k"}, "unknown flag: --nope"},
      {false, {"get", "--nope=1", "k"}, "unknown flag: --nope"},
      {false, {"get", "-x", "k"}, "unknown shorthand flag: 'x' in -x"},
      {false, {"get", "-hx", "k"}, "unknown shorthand flag: 'x' in -x"},
      {false, {"get", "---x", "k"}, "bad flag syntax: ---x"},
      {false, {"get", "--=x", "k"}, "bad flag syntax: --=x"},
      {false, {"set-array", "k", "--value"}, "flag needs an argument: --value"},
      {false, {"set-array", "k", "-v"}, "flag needs an argument: 'v' in -v"},
      {false, {"set-array", "k", "-hv"}, "flag needs an argument: 'v' in -v"},
      {false,
       {"get", "--help=maybe"},
       "invalid argument \"maybe\" for \"-h, --help\" flag: parsing \"maybe\": invalid syntax"},
      {false,
       {"set-map", "k", "-v", "foo"},
       "invalid argument \"foo\" for \"-v, --value\" flag: foo must be formatted as key=value"},
      {false,
       {"set-map", "k", "-v", "a=1,b,c=2"},
       "invalid argument \"a=1,b,c=2\" for \"-v, --value\" flag: b must be formatted as key=value"},
      {false, {"get", "--nope", "--help"}, "unknown flag: --nope"},
      {true,
       {"generate", "client-cert"},
       "required flag(s) \"ca\", \"ca-key\", \"common-name\", \"name\" not set"},
      {true, {"generate", "ca", "--common-name", "X"}, "required flag(s) \"name\" not set"},
      {true,
       {"generate", "server-cert", "--name", "s", "--ca", "c", "--ca-key", "k", "--common-name",
        "n"},
       "at least one of the flags in the group [ips dns-names] is required"},
      {true,
       {"generate", "server-cert", "--ips", "1"},
       "required flag(s) \"ca\", \"ca-key\", \"common-name\", \"name\" not set"},
  };
  for (const Case& c : cases) {
    // Only the tree a case needs is built; the other pointer stays null, which the last check uses
    // to pick the list of calls. root borrows from the tree, so the owners are declared outside
    // the branches.
    std::unique_ptr<fixtures::KeyvaneTree> keyvane;
    std::unique_ptr<fixtures::CertloomTree> certloom;
    ShellCommand* root;
    if (c.certloom) {
      certloom = NewCertloomTree();
      root = certloom->root.get();
    } else {
      keyvane = NewKeyvaneTree();
      root = keyvane->root.get();
    }
    auto run = RunLine(*root, c.args);
    ASSERT_TRUE(run.error) << c.message;
    EXPECT_EQ(run.error->message(), c.message);
    EXPECT_TRUE(run.err.starts_with("Error: " + c.message + "\nUsage:\n")) << run.err;
    EXPECT_TRUE(run.err.ends_with("\n\n")) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE((keyvane ? keyvane->calls : certloom->calls).empty());
  }
}

TEST(Execution, GetReportExactly) {
  auto tree = NewKeyvaneTree();
  auto run = RunLine(*tree->root, {"get"});
  EXPECT_EQ(run.err,
            "Error: accepts 1 arg(s), received 0\nUsage:\n  keyvane get [flags]\n\nFlags:\n"
            "  -h, --help   help for get\n\n");
  EXPECT_EQ(run.command->Name(), "get");
}

TEST(Execution, ActionErrorIsReportedAndReturnedUnchanged) {
  auto tree = NewKeyvaneTree();
  ShellCommand* del = nullptr;
  for (auto& child : tree->root->Children()) {
    if (child->Name() == "del") del = child.get();
  }
  // The fixture's action is replaced by one that writes and then fails, which shows that output
  // written before the failure stays and that the error keeps its cause. %w puts the inner message
  // into the text, giving deleting: status 500.
  del->action = [](RunContext& run, const std::vector<std::string>&) -> base::Result<void> {
    run.out << "partial\n";
    return base::Fail(base::Error::Wrap("deleting: %w", base::Error("status 500")));
  };
  auto run = RunLine(*tree->root, {"del", "k"});
  ASSERT_TRUE(run.error);
  EXPECT_EQ(run.error->message(), "deleting: status 500");
  ASSERT_NE(run.error->cause(), nullptr);
  EXPECT_EQ(run.out, "partial\n");
  EXPECT_EQ(run.err,
            "Error: deleting: status 500\nUsage:\n  keyvane del [flags]\n\nFlags:\n"
            "  -h, --help   help for del\n\n");
}

// Groups and required options ask whether an option was given, not whether its value is empty. An
// empty file name therefore meets the group, yet no array value is stored.
TEST(Execution, GroupSatisfiedByEmptyValue) {
  auto tree = NewKeyvaneTree();
  auto run = RunLine(*tree->root, {"set-array", "k", "--value-file", ""});
  EXPECT_FALSE(run.error) << run.err;
  EXPECT_EQ(tree->calls.size(), 1u);
  EXPECT_FALSE(tree->values.arrayValue.has_value());

  auto certloom = NewCertloomTree();
  // All four required options are given as empty, in both forms: --name= and --ca followed by an
  // empty word. The output directory isn't given and keeps its default, a dot.
  auto leaf = RunLine(*certloom->root, {"generate", "client-cert", "--name=", "--ca", "",
                                        "--ca-key=", "--common-name", "", "positional"});
  EXPECT_FALSE(leaf.error) << leaf.err;
  ASSERT_EQ(certloom->calls.size(), 1u);
  EXPECT_EQ(certloom->calls[0].args, Args{"positional"});
  EXPECT_EQ(certloom->options.outputDir, ".");
}

TEST(Execution, ArgumentRules) {
  ShellCommand command;
  command.use = "tool";
  EXPECT_EQ(ExactArgCount(2)(command, {"a"}).error().message(), "accepts 2 arg(s), received 1");
  EXPECT_TRUE(ExactArgCount(0)(command, {}));
  EXPECT_EQ(AtLeastArgCount(1)(command, {}).error().message(),
            "requires at least 1 arg(s), only received 0");
  EXPECT_TRUE(AtLeastArgCount(1)(command, {"a", "b"}));
  EXPECT_TRUE(NoArgs()(command, {}));

  auto tree = NewCertloomTree();
  ShellCommand& generate = *tree->root->Children()[0];
  ShellCommand& ca = *generate.Children()[0];
  // NoArgs quotes just the first extra word, and the full command path, which takes a command with
  // parents.
  EXPECT_EQ(NoArgs()(ca, {"foo", "bar"}).error().message(),
            "unknown command \"foo\" for \"certloom generate ca\"");
}

TEST(Execution, CommandWithoutActionShowsHelpBeforeItsRule) {
  auto tree = NewCertloomTree();
  // NoArgs would refuse foo, but generate has no action, so help comes first and the rule is not
  // reached.
  tree->root->Children()[0]->argumentRule = NoArgs();
  auto run = RunLine(*tree->root, {"generate", "foo"});
  EXPECT_FALSE(run.error);
  EXPECT_TRUE(run.out.starts_with("Generate pki resources (cas/keys/certs)\n\nUsage:\n"));
}

TEST(Execution, HelpCommandIsAppendedLastAndNotSuggested) {
  auto tree = NewKeyvaneTree();
  // The result is dropped: the run is here so that the children are looked at in the state a run
  // leaves.
  RunLine(*tree->root, {"get", "k"});
  ASSERT_NE(HelpCommandOf(*tree->root), nullptr);
  auto& children = tree->root->Children();
  auto help = std::find_if(children.begin(), children.end(), [&](const auto& child) {
    return child.get() == HelpCommandOf(*tree->root);
  });
  ASSERT_NE(help, children.end());
  // Only the built-in completion commands may follow it.
  for (auto after = help + 1; after != children.end(); ++after) {
    EXPECT_TRUE((*after)->Name() == "completion" || (*after)->builtIn == BuiltIn::CompletionRequest)
        << (*after)->Name();
  }
  EXPECT_EQ(HelpCommandOf(*tree->root)->Parent(), tree->root.get());
  // The built-in commands may not push the program's own from their places.
  EXPECT_EQ(tree->root->Children()[3]->Name(), "get");
  Resolution found = Resolve(*tree->root, {"get", "k"});
  EXPECT_EQ(found.command, tree->root->Children()[3].get());
  EXPECT_EQ(found.CalledAs(), "get");
}

// A run leaves nothing in the tree: what one run's words gave (the required
// options, --help, the occurrences of a list) is not seen by the next.
TEST(Execution, RunsOfOneTreeShareNoGivenOptions) {
  auto tree = NewCertloomTree();
  Args leaf = {"generate", "server-cert", "--ca", "c", "--ca-key", "k", "--common-name", "n"};
  Args first = leaf;
  first.insert(first.end(), {"--name", "a", "--ips", "1.2.3.4"});
  ASSERT_FALSE(RunLine(*tree->root, first).error);

  // Had the first run's --name stayed given, this run would succeed.
  auto withoutName = RunLine(*tree->root, {"generate", "ca", "--common-name", "n"});
  ASSERT_TRUE(withoutName.error);
  EXPECT_EQ(withoutName.error->message(), "required flag(s) \"name\" not set");

  // A --help that stayed set would turn the last run into a help page, and the calls would stop at
  // one.
  EXPECT_TRUE(RunLine(*tree->root, {"generate", "ca", "--help"}).out.starts_with("Generate a"));
  Args again = leaf;
  again.insert(again.end(), {"--name", "b", "--ips", "5.6.7.8"});
  auto second = RunLine(*tree->root, again);
  ASSERT_FALSE(second.error) << second.err;
  // The two calls come from the first and last runs; the failed one and the help page reach no
  // action.
  EXPECT_EQ(tree->calls.size(), 2u);
  EXPECT_EQ(tree->options.ips, (StringList{{"5.6.7.8"}}));
}

// The request command is kept out of help topics and suggestions: __complet is one letter short of
// it, yet the message offers nothing.
TEST(Execution, CompletionRequestUnseenByOtherRuns) {
  auto tree = NewKeyvaneTree();
  auto run = RunLine(*tree->root, {"help", "__complete"});
  EXPECT_TRUE(run.err.starts_with("Unknown help topic [`__complete`]\n")) << run.err;
  // This tree is gone after the statement, so only the error is read from the result; its command
  // would point into the destroyed tree.
  auto suggested = RunLine(*NewKeyvaneTree()->root, {"__complet"});
  ASSERT_TRUE(suggested.error);
  EXPECT_EQ(suggested.error->message(), "unknown command \"__complet\" for \"keyvane\"");
}

}  // namespace
}  // namespace shell
