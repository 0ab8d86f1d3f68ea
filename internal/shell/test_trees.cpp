/*
 * Builds two sample command trees and runs command lines against them. Each builder allocates the
 * tree struct first, then binds the options to its fields and the actions to its list of calls,
 * and finishes the tree last, before anything runs. RunLine gives each run fresh streams and
 * returns what was written. The list of calls is not cleared between runs, so several runs on one
 * tree add up there.
 */
#include "internal/shell/test_trees.h"

#include "internal/shell/built_ins.h"
#include "internal/shell/run_context.h"

namespace shell::fixtures {
namespace {

// Leaves the action and the argument rule at their defaults. Callers set them where needed; both
// roots and "generate" stay without an action.
std::unique_ptr<ShellCommand> newCommand(std::string use, std::string description) {
  auto command = std::make_unique<ShellCommand>();
  command->use = std::move(use);
  command->shortDescription = std::move(description);
  return command;
}

// The action refers to `calls` and does not copy it, so the tree that owns the list must outlive
// every run. It always succeeds: an error in a run result does not come from the action.
CommandFunc recordInto(std::vector<Call>& calls) {
  return [&calls](RunContext& run, const std::vector<std::string>& args) -> base::Result<void> {
    calls.push_back({CommandPath(run.Command()), args});
    return {};
  };
}

// The words before the first space become the use text and the whole becomes the short
// description: "del [key]" gives "del" and "del [key]". Without a space, find returns npos and
// both are the same.
void addKeyCommand(KeyvaneTree& tree, const std::string& description, int argCount) {
  auto command = newCommand(description.substr(0, description.find(' ')), description);
  command->argumentRule = ExactArgCount(argCount);
  command->action = recordInto(tree.calls);
  AddChild(*tree.root, std::move(command));
}

// Differs from addKeyCommand in returning the new child, so that the caller can define its
// options. The count is one because the value comes from an option, not from a second argument.
ShellCommand& addSetCommand(KeyvaneTree& tree, const std::string& description) {
  auto command = newCommand(description.substr(0, description.find(' ')), description);
  command->argumentRule = ExactArgCount(1);
  command->action = recordInto(tree.calls);
  return AddChild(*tree.root, std::move(command));
}

// Both leaf commands bind the same three fields, and "ca" binds commonName as well. A field
// therefore does not tell which command filled it; the recorded path does.
void defineLeafOptions(CertloomTree& tree, ShellCommand& leaf) {
  OptionSet& options = LocalOptions(leaf);
  DefineString(options, "ca", "", tree.ca, "", "File for the CA that will sign the leaf");
  MarkRequired(options, "ca");
  MarkFileName(options, "ca");
  DefineString(options, "ca-key", "", tree.caKey, "",
               "File for the CA private key that will sign the leaf");
  MarkRequired(options, "ca-key");
  MarkFileName(options, "ca-key");
  DefineString(options, "common-name", "", tree.commonName, "",
               "Common Name for the leaf certificate");
  MarkRequired(options, "common-name");
}

// Sets no argument rule, unlike the keyvane helpers, so the default of ShellCommand applies.
ShellCommand& addLeaf(CertloomTree& tree, ShellCommand& parent, std::string use,
                      std::string description) {
  auto command = newCommand(std::move(use), std::move(description));
  command->action = recordInto(tree.calls);
  return AddChild(parent, std::move(command));
}

}  // namespace

std::unique_ptr<KeyvaneTree> NewKeyvaneTree(const std::function<void(KeyvaneTree&)>& extend) {
  auto tree = std::make_unique<KeyvaneTree>();
  tree->root = newCommand("keyvane", "Interact with the Varnhold secrets service");
  addKeyCommand(*tree, "del [key]", 1);
  addKeyCommand(*tree, "get-array [key]", 1);
  addKeyCommand(*tree, "get-map [key]", 1);
  addKeyCommand(*tree, "get [key]", 1);

  ShellCommand& setArray = addSetCommand(*tree, "set-array [key]");
  DefineStringArray(LocalOptions(setArray), "value", "v", tree->arrayValue, std::nullopt,
                    "array value to store in the secret");
  DefineString(LocalOptions(setArray), "value-file", "f", tree->arrayFile, "",
               "file that contains the secret value (in json) to set");
  RequireOneOf(setArray, {"value-file", "value"});

  ShellCommand& setMap = addSetCommand(*tree, "set-map [key]");
  DefineStringMap(LocalOptions(setMap), "value", "v", tree->mapValue, std::nullopt,
                  "map value to store in the secret");
  DefineString(LocalOptions(setMap), "value-file", "f", tree->mapFile, "",
               "file that contains the secret value (in json) to set");
  RequireOneOf(setMap, {"value-file", "value"});

  // Here the value is the second positional argument, so the plain helper with a count of two is
  // enough and no options are defined.
  addKeyCommand(*tree, "set [key] [value]", 2);
  // Added commands must be in place before FinishTree. The test is needed because calling an empty
  // std::function throws, and empty is the default.
  if (extend) extend(*tree);
  FinishTree(*tree->root);
  return tree;
}

std::unique_ptr<CertloomTree> NewCertloomTree() {
  auto tree = std::make_unique<CertloomTree>();
  tree->root =
      newCommand("certloom", "Generate keys/certs with set roles for mTLS auth between services");
  ShellCommand& generate =
      AddChild(*tree->root, newCommand("generate", "Generate pki resources (cas/keys/certs)"));
  // These two options are defined once, in the persistent set of "generate", and not in the local
  // set of each of its three children.
  OptionSet& shared = PersistentOptions(generate);
  DefineString(shared, "name", "n", tree->name, "", "name of the artifact being generated");
  MarkRequired(shared, "name");
  DefineString(shared, "output-dir", "", tree->outputDir, ".",
               "output directory for artifacts produced by this command, defaults to the "
               "current directory");
  MarkDirectory(shared, "output-dir");

  ShellCommand& ca = addLeaf(*tree, generate, "ca", "Generate a Certificate Authority");
  DefineString(LocalOptions(ca), "common-name", "", tree->commonName, "", "Common Name for the CA");
  MarkRequired(LocalOptions(ca), "common-name");

  ShellCommand& client =
      addLeaf(*tree, generate, "client-cert", "Generate a leaf client certificate and private key");
  defineLeafOptions(*tree, client);

  ShellCommand& server =
      addLeaf(*tree, generate, "server-cert", "Generate a leaf server certificate and private key");
  defineLeafOptions(*tree, server);
  DefineStringArray(LocalOptions(server), "ips", "", tree->ips, StringList::value_type{},
                    "IP Addresses that the cert will bind");
  DefineStringArray(LocalOptions(server), "dns-names", "", tree->dnsNames, StringList::value_type{},
                    "DNS names that the cert will bind");
  RequireOneOf(server, {"ips", "dns-names"});
  FinishTree(*tree->root);
  return tree;
}

RunResult RunLine(ShellCommand& root, const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  // The lookup finds no variable whatever the name, so a result cannot depend on the environment
  // of the test process, which RunContext would otherwise use.
  RunContext run(out, err, [](std::string_view) { return std::optional<std::string>(); });
  ExecuteResult result = ExecuteChosen(root, args, run);
  // The texts are copied out before the streams go away. The command is a bare pointer, so read it
  // while the tree is still alive.
  return {out.str(), err.str(), result.command, result.error};
}

}  // namespace shell::fixtures
