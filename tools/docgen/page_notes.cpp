#include "tools/docgen/page_notes.h"

#include "internal/shell/completion_request.h"

namespace docgen {
namespace {

std::string variable(std::string_view name) { return Bold(name); }

// What the completion scripts and the program's completion answers read.
std::vector<NoteEntry> completionEnvironment(std::string_view program) {
  auto both = [&](std::string_view suffix) {
    return variable(shell::CompletionVariable(program, suffix)) + ", " +
           variable(shell::CompletionVariable(shell::kSharedPrefix, suffix));
  };
  return {
      {both("COMPLETION_DESCRIPTIONS"),
       "Set to a false value (0, f, false) to leave the descriptions out of completion "
       "candidates. The first is read before the second, which every program on this command "
       "shell shares."},
      {both("ACTIVE_HELP"), "Set to 0 to leave hints out of completion candidates."},
      {variable("BASH_COMP_DEBUG_FILE"),
       "When set, the completion scripts and the program's completion answers append a trace "
       "to this file."},
  };
}

std::vector<NoteEntry> with(std::vector<NoteEntry> entries, const std::vector<NoteEntry>& more) {
  entries.insert(entries.end(), more.begin(), more.end());
  return entries;
}

std::string pageReference(std::string_view reference) {
  std::size_t open = reference.find('(');
  return ".BR " + Escape(reference.substr(0, open), Hyphens::Literal) + " " +
         std::string(reference.substr(open));
}

}  // namespace

PageNotes KeyvaneNotes() {
  PageNotes notes;
  notes.description = {
      "keyvane reads, writes and deletes one secret per run on a remote secrets service: a "
      "text, an array of texts or a map of texts, stored under a key. It talks to the service "
      "over HTTPS and proves who it is with a client certificate (mutual TLS).",
      "Before it looks at the command line, keyvane loads its configuration, config.yaml (see "
      "FILES). Without a valid one no command runs, help and completion included.",
      "config.yaml is a YAML map with the keys api-base (the service's base address, "
      "required), ca (the CA certificate that the service's certificate must chain to), "
      "client-cert (the client certificate) and client-key (its private key). The three files "
      "are PEM; they default to ca.crt, client.crt and client.key in the configuration folder, "
      "and each must exist.",
  };
  notes.exitStatus = {
      {Bold("0"), "The command succeeded."},
      {Bold("1"),
       "It failed: the configuration could not be loaded (reported on standard output), or the "
       "command line was wrong, or the service or the connection to it failed (reported on "
       "standard error)."},
  };
  notes.environment = with(
      {
          {variable("XDG_CONFIG_HOME"),
           "The user's configuration folder, which holds the keyvane folder. When it is unset "
           "or empty, $HOME/.config is used."},
          {variable("HOME"),
           "The home folder, for the configuration folder when XDG_CONFIG_HOME is not set. On "
           "macOS the configuration folder is $HOME/Library/Application Support."},
          {variable("AppData"), "On Windows, the configuration folder."},
      },
      completionEnvironment("keyvane"));
  notes.files = {
      {Italic("$XDG_CONFIG_HOME/keyvane/config.yaml"),
       "The configuration. Without XDG_CONFIG_HOME it is ~/.config/keyvane/config.yaml; on "
       "macOS ~/Library/Application Support/keyvane/config.yaml, on Windows "
       "%AppData%\\keyvane\\config.yaml. A file larger than 16 KiB is refused: that is far "
       "more than its four settings take."},
      {Italic("$XDG_CONFIG_HOME/keyvane/ca.crt") + ", " + Italic("client.crt") + ", " +
           Italic("client.key"),
       "The CA certificate, the client certificate and its key, where config.yaml names no "
       "others."},
  };
  notes.seeAlso = {"certloom(1)", "keyvane-devserver(1)"};
  return notes;
}

PageNotes CertloomNotes() {
  PageNotes notes;
  notes.description = {
      "certloom makes the key material for mutual TLS between services: a self-signed CA, and "
      "client and server certificates signed by it. Each generate command makes one new P-256 "
      "key and one certificate and writes them as PEM files, NAME.crt and NAME.key, into the "
      "output folder; keyvane(1) loads such files as ca.crt, client.crt and client.key.",
      "Files are created exclusively: certloom never overwrites an existing file. The key file "
      "is created with mode 0600, the certificate with mode 0644.",
      "A CA is valid for 10 years and a leaf certificate for 1 year from the moment it is "
      "made, the years counted in the local time zone.",
  };
  notes.exitStatus = {
      {Bold("0"), "The command succeeded."},
      {Bold("1"),
       "An error: the command line was wrong, a required option was missing, or a file could "
       "not be read or already exists. The report is on standard error."},
      {Bold("2"),
       "An internal failure stopped the run; its message and a stack trace are on standard "
       "error."},
  };
  notes.environment = with({{variable("TZ"),
                             "The local time zone, in which the validity years "
                             "are counted."}},
                           completionEnvironment("certloom"));
  std::string prefix = Italic("output-dir") + "/" + Italic("name");
  notes.files = {
      {prefix + ".crt", "The certificate, one PEM block."},
      {prefix + ".key", "The private key, one PKCS #8 PEM block."},
  };
  notes.seeAlso = {"keyvane(1)", "openssl(1)"};
  return notes;
}

PageNotes DevserverNotes() {
  PageNotes notes;
  notes.description = {
      "keyvane-devserver serves the secrets service's protocol on a local address, for "
      "trying out keyvane(1) and for tests. It takes only clients whose certificate chains to "
      "the CA given with --ca. The secrets are kept in memory, or with --data-dir one file per "
      "secret in that folder, named by the key in unpadded base64url.",
      "When it is ready it prints, on standard output, a config.yaml for keyvane that points "
      "at it (the ca, client-cert and client-key lines when it can tell them from the files, "
      "else as comments), and then \"listening on https://ADDRESS:PORT\". It logs one line "
      "per request (method, key, status) on standard error, never a value. It stops on SIGINT "
      "(Ctrl-C) or SIGTERM; on Windows also when its standard input, a pipe, is closed.",
  };
  notes.exitStatus = {
      {Bold("0"), "It was stopped."},
      {Bold("1"),
       "It could not serve: a file could not be loaded, the address could not be bound, or "
       "the data folder could not be opened."},
      {Bold("2"), "The command line was wrong; the usage is printed on standard error."},
  };
  notes.seeAlso = {"keyvane(1)", "certloom(1)"};
  return notes;
}

void WriteNotes(RoffWriter& page, const PageNotes& notes,
                const std::vector<std::vector<std::string>>& examples) {
  auto list = [&](std::string_view heading, const std::vector<NoteEntry>& entries) {
    if (entries.empty()) return;
    page.section(heading);
    for (const NoteEntry& entry : entries) page.tagged(entry.termRoff, Escape(entry.text));
  };
  list("EXIT STATUS", notes.exitStatus);
  list("ENVIRONMENT", notes.environment);
  list("FILES", notes.files);
  if (!examples.empty()) {
    page.section("EXAMPLES");
    for (const auto& lines : examples) page.example(lines);
  }
  if (notes.seeAlso.empty()) return;
  page.section("SEE ALSO");
  for (std::size_t i = 0; i < notes.seeAlso.size(); ++i) {
    page.raw(pageReference(notes.seeAlso[i]) + (i + 1 < notes.seeAlso.size() ? "," : ""));
  }
}

}  // namespace docgen
