#include "internal/shell/command.h"

#include <algorithm>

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
  for (const ShellCommand* up = command.Parent(); up; up = up->Parent()) {
    if (ownedBy(up->persistent.get(), option)) return true;
  }
  return false;
}

void addAll(OptionSet& merged, const OptionSet* from) {
  if (!from) return;
  for (ShellOption* option : from->inDefinitionOrder) merged.AddShared(option);
}

// The option `name` as the command's merged set will hold it.
ShellOption* findDefined(const ShellCommand& command, const std::string& name) {
  if (command.local) {
    if (ShellOption* option = command.local->Lookup(name)) return option;
  }
  for (const ShellCommand* from = &command; from; from = from->Parent()) {
    if (!from->persistent) continue;
    if (ShellOption* option = from->persistent->Lookup(name)) return option;
  }
  return nullptr;
}

}  // namespace

std::string ShellCommand::Name() const { return use.substr(0, use.find(' ')); }

ShellCommand& ShellCommand::Root() {
  ShellCommand* top = this;
  while (top->parent_) top = top->parent_;
  return *top;
}

const ShellCommand& ShellCommand::Root() const { return const_cast<ShellCommand*>(this)->Root(); }

ShellCommand& AddChild(ShellCommand& parent, std::unique_ptr<ShellCommand> child) {
  if (!child) throw base::Stop("Command can't be nil");
  if (child.get() == &parent) {
    // The caller still uses the object; destroying it here would only add a crash.
    (void)child.release();
    throw base::Stop("Command can't be a child of itself");
  }
  child->parent_ = &parent;
  std::string name = child->Name();
  parent.longestChildName_ = std::max(parent.longestChildName_, name.size());
  auto at =
      std::upper_bound(parent.sorted_.begin(), parent.sorted_.end(), name,
                       [](const std::string& n, const ShellCommand* c) { return n < c->Name(); });
  parent.sorted_.insert(at, child.get());
  parent.children_.push_back(std::move(child));
  return *parent.children_.back();
}

OptionSet& LocalOptions(ShellCommand& command) { return *ensureSet(command.local, command); }

OptionSet& PersistentOptions(ShellCommand& command) {
  return *ensureSet(command.persistent, command);
}

void MergeOptionSets(ShellCommand& root) {
  OptionSet merged;
  merged.name = root.Name();
  addAll(merged, root.local.get());
  for (ShellCommand* from = &root; from; from = from->Parent()) {
    addAll(merged, from->persistent.get());
  }
  root.merged_ = std::move(merged);
  for (const auto& child : root.Children()) MergeOptionSets(*child);
}

const OptionSet& MergedOptions(const ShellCommand& command) { return command.merged_; }

void RequireOneOf(ShellCommand& command, const std::vector<std::string>& names) {
  std::string group;
  for (const std::string& name : names) {
    if (!findDefined(command, name)) {
      throw base::Stop("Failed to find flag " + base::Quote(name) +
                       " and mark it as being in a one-required flag group");
    }
    if (!group.empty()) group.push_back(' ');
    group += name;
  }
  for (const std::string& name : names) findDefined(command, name)->groups.push_back(group);
}

ArgumentRule ExactArgCount(int n) {
  return [n](const ShellCommand&, const std::vector<std::string>& args) -> base::Result<void> {
    if (args.size() == static_cast<std::size_t>(n)) return {};
    return base::Fail("accepts " + std::to_string(n) + " arg(s), received " +
                      std::to_string(args.size()));
  };
}

ArgumentRule AtLeastArgCount(int n) {
  return [n](const ShellCommand&, const std::vector<std::string>& args) -> base::Result<void> {
    if (args.size() >= static_cast<std::size_t>(std::max(n, 0))) return {};
    return base::Fail("requires at least " + std::to_string(n) + " arg(s), only received " +
                      std::to_string(args.size()));
  };
}

ArgumentRule NoArgs() {
  return
      [](const ShellCommand& command, const std::vector<std::string>& args) -> base::Result<void> {
        if (args.empty()) return {};
        return base::Fail("unknown command " + base::Quote(args[0]) + " for " +
                          base::Quote(CommandPath(command)));
      };
}

std::string CommandPath(const ShellCommand& command) {
  if (!command.Parent()) return command.Name();
  return CommandPath(*command.Parent()) + " " + command.Name();
}

const ShellCommand* HelpCommandOf(const ShellCommand& command) {
  for (const auto& child : command.Children()) {
    if (child->builtIn == BuiltIn::Help) return child.get();
  }
  return nullptr;
}

bool IsVisible(const ShellCommand& command, const Visibility& visibility) {
  switch (command.builtIn) {
    case BuiltIn::CompletionRequest:
      return visibility.completionRequest;
    case BuiltIn::CompletionOnDemand:
      return visibility.completionOnDemand;
    default:
      return true;
  }
}

bool IsAvailable(const ShellCommand& command, const Visibility& visibility) {
  if (command.hidden || !IsVisible(command, visibility)) return false;
  if (command.builtIn == BuiltIn::Help) return false;
  if (command.Runnable()) return true;
  return std::any_of(command.Children().begin(), command.Children().end(),
                     [&](const auto& child) { return IsAvailable(*child, visibility); });
}

std::vector<ShellCommand*> VisibleChildren(const ShellCommand& command,
                                           const Visibility& visibility) {
  std::vector<ShellCommand*> children;
  for (ShellCommand* child : command.SortedChildren()) {
    if (IsVisible(*child, visibility)) children.push_back(child);
  }
  return children;
}

std::vector<ShellOption*> LocalOptionsOf(const ShellCommand& command) {
  std::vector<ShellOption*> options;
  for (const auto& [name, option] : MergedOptions(command).byName) {
    if (!ownedByAncestorPersistent(command, option)) options.push_back(option);
  }
  return options;
}

std::vector<ShellOption*> InheritedOptionsOf(const ShellCommand& command) {
  std::vector<ShellOption*> options;
  for (const auto& [name, option] : MergedOptions(command).byName) {
    if (ownedByAncestorPersistent(command, option)) options.push_back(option);
  }
  return options;
}

}  // namespace shell
