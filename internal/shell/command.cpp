#include "internal/shell/command.h"

#include <algorithm>
#include <iostream>

#include "internal/base/quote.h"

namespace shell {
namespace {

std::unique_ptr<OptionSet>& ensureSet(std::unique_ptr<OptionSet>& set, const ShellCommand& owner) {
  if (!set) {
    set = std::make_unique<OptionSet>();
    set->name = owner.Name();
  }
  return set;
}

bool ownedBy(const OptionSet* set, const ShellOption* option) {
  if (!set) return false;
  return std::any_of(set->owned.begin(), set->owned.end(),
                     [&](const auto& owned) { return owned.get() == option; });
}

bool ownedByAncestorPersistent(const ShellCommand& command, const ShellOption* option) {
  for (const ShellCommand* up = command.parent; up; up = up->parent) {
    if (ownedBy(up->persistent.get(), option)) return true;
  }
  return false;
}

void updateLongestChildName(ShellCommand& parent) {
  parent.longestChildName = 0;
  for (const auto& child : parent.children) {
    parent.longestChildName = std::max(parent.longestChildName, child->Name().size());
  }
}

}  // namespace

std::string ShellCommand::Name() const { return use.substr(0, use.find(' ')); }

ShellCommand& ShellCommand::Root() {
  ShellCommand* top = this;
  while (top->parent) top = top->parent;
  return *top;
}

std::ostream& ShellCommand::Out() {
  std::ostream* stream = Root().out;
  return stream ? *stream : std::cout;
}

std::ostream& ShellCommand::Err() {
  std::ostream* stream = Root().err;
  return stream ? *stream : std::cerr;
}

const base::Environment& ShellCommand::Env() {
  ShellCommand& root = Root();
  if (!root.environment) root.environment = base::ProcessEnvironment();
  return root.environment;
}

ShellCommand& AddChild(ShellCommand& parent, std::unique_ptr<ShellCommand> child) {
  if (!child) throw base::Stop("Command can't be nil");
  if (child.get() == &parent) {
    // The caller still uses the object; destroying it here would only add a crash.
    (void)child.release();
    throw base::Stop("Command can't be a child of itself");
  }
  child->parent = &parent;
  parent.longestChildName = std::max(parent.longestChildName, child->Name().size());
  parent.children.push_back(std::move(child));
  parent.childrenSorted = false;
  return *parent.children.back();
}

std::unique_ptr<ShellCommand> RemoveChild(ShellCommand& parent, ShellCommand& child) {
  auto found = std::find_if(parent.children.begin(), parent.children.end(),
                            [&](const auto& c) { return c.get() == &child; });
  if (found == parent.children.end()) return nullptr;
  std::unique_ptr<ShellCommand> removed = std::move(*found);
  parent.children.erase(found);
  removed->parent = nullptr;
  parent.childrenSorted = false;
  updateLongestChildName(parent);
  return removed;
}

OptionSet& LocalOptions(ShellCommand& command) { return *ensureSet(command.local, command); }

OptionSet& PersistentOptions(ShellCommand& command) {
  return *ensureSet(command.persistent, command);
}

OptionSet& MergedOptions(ShellCommand& command) {
  OptionSet& merged = command.merged;
  merged.name = command.Name();
  for (ShellCommand* from = &command; from; from = from->parent) {
    if (from == &command && command.local) {
      for (ShellOption* option : command.local->inDefinitionOrder) merged.AddShared(option);
    }
    if (from->persistent) {
      for (ShellOption* option : from->persistent->inDefinitionOrder) merged.AddShared(option);
    }
  }
  return merged;
}

void RequireOneOf(ShellCommand& command, const std::vector<std::string>& names) {
  OptionSet& merged = MergedOptions(command);
  std::string group;
  for (const std::string& name : names) {
    if (!merged.Lookup(name)) {
      throw base::Stop("Failed to find flag " + base::Quote(name) +
                       " and mark it as being in a one-required flag group");
    }
    if (!group.empty()) group.push_back(' ');
    group += name;
  }
  for (const std::string& name : names) merged.Lookup(name)->groups.push_back(group);
}

ArgumentRule ExactArgCount(int n) {
  return [n](ShellCommand&, const std::vector<std::string>& args) -> base::Result<void> {
    if (args.size() == static_cast<std::size_t>(n)) return {};
    return base::Fail("accepts " + std::to_string(n) + " arg(s), received " +
                      std::to_string(args.size()));
  };
}

ArgumentRule AtLeastArgCount(int n) {
  return [n](ShellCommand&, const std::vector<std::string>& args) -> base::Result<void> {
    if (args.size() >= static_cast<std::size_t>(std::max(n, 0))) return {};
    return base::Fail("requires at least " + std::to_string(n) + " arg(s), only received " +
                      std::to_string(args.size()));
  };
}

ArgumentRule NoArgs() {
  return [](ShellCommand& command, const std::vector<std::string>& args) -> base::Result<void> {
    if (args.empty()) return {};
    return base::Fail("unknown command " + base::Quote(args[0]) + " for " +
                      base::Quote(CommandPath(command)));
  };
}

std::string CommandPath(const ShellCommand& command) {
  if (!command.parent) return command.Name();
  return CommandPath(*command.parent) + " " + command.Name();
}

bool IsAvailable(const ShellCommand& command) {
  if (command.hidden) return false;
  if (command.parent && command.parent->helpCommand == &command) return false;
  if (command.Runnable()) return true;
  return std::any_of(command.children.begin(), command.children.end(),
                     [](const auto& child) { return IsAvailable(*child); });
}

std::vector<ShellCommand*> SortedChildren(ShellCommand& command) {
  if (!command.childrenSorted) {
    std::stable_sort(command.children.begin(), command.children.end(),
                     [](const auto& a, const auto& b) { return a->Name() < b->Name(); });
    command.childrenSorted = true;
  }
  std::vector<ShellCommand*> sorted;
  for (const auto& child : command.children) sorted.push_back(child.get());
  return sorted;
}

std::vector<ShellOption*> LocalOptionsOf(ShellCommand& command) {
  std::vector<ShellOption*> options;
  for (const auto& [name, option] : MergedOptions(command).byName) {
    if (!ownedByAncestorPersistent(command, option)) options.push_back(option);
  }
  return options;
}

std::vector<ShellOption*> InheritedOptionsOf(ShellCommand& command) {
  std::vector<ShellOption*> options;
  for (const auto& [name, option] : MergedOptions(command).byName) {
    if (ownedByAncestorPersistent(command, option)) options.push_back(option);
  }
  return options;
}

void DefineHelpOption(ShellCommand& command) {
  OptionSet& merged = MergedOptions(command);
  if (merged.Lookup("help")) return;
  std::string_view shorthand = merged.LookupShorthand('h') ? "" : "h";
  DefineBool(LocalOptions(command), "help", shorthand, command.helpRequested, false,
             "help for " + command.Name());
  MergedOptions(command);
}

}  // namespace shell
