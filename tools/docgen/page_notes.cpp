/*
 * Holds the prose of three manual pages and writes their closing sections as roff. Each builder
 * function fills a PageNotes from fixed text, and WriteNotes turns its lists into sections,
 * together with example blocks that the caller passes in. Two kinds of string travel side by side:
 * terms are finished roff, made with Bold and Italic, while texts are plain and are escaped only
 * when written. WriteNotes does not read the description and commands members, so a caller has to
 * place those itself.
 */
#include "tools/docgen/page_notes.h"

#include "internal/shell/completion_request.h"

namespace docgen {
namespace {

// The result is roff, so it belongs in NoteEntry::termRoff; in a text its font changes would be
// escaped and printed as characters.
std::string variable(std::string_view name) { return Bold(name); }

// What the completion scripts and the program's completion answers read.
std::vector<NoteEntry> completionEnvironment(std::string_view program) {
  // Gives the program's own variable first and the shared one second. The text of
  // COMPLETION_DESCRIPTIONS speaks of the first and the second, so this order has to stay.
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

// Takes its first list by value and extends that copy, so a page's own entries come first and the
// shared ones follow in their order.
std::vector<NoteEntry> with(std::vector<NoteEntry> entries, const std::vector<NoteEntry>& more) {
  entries.insert(entries.end(), more.begin(), more.end());
  return entries;
}

// Turns "certloom(1)" into ".BR certloom (1)": the macro sets its arguments in bold and roman by
// turns and joins them without a space. The name is escaped as literal text, so
// "keyvane-devserver(1)" becomes ".BR keyvane\-devserver (1)" with a hyphen that can be copied.
std::string pageReference(std::string_view reference) {
  // The reference must contain "(". Without it find returns npos, and the second substr throws
  // std::out_of_range.
  std::size_t open = reference.find('(');
  return ".BR " + Escape(reference.substr(0, open), Hyphens::Literal) + " " +
         std::string(reference.substr(open));
}

// What the seven commands of keyvane do and print.
std::map<std::string, CommandNotes> keyvaneCommands() {
  // Shared by the get-array and get-map texts. Each doubled backslash is one backslash in the
  // string, still plain text that has to be escaped before it can stand in roff.
  const std::string jsonEscapes =
      "The characters <, > and & print as \\u003c, \\u003e and \\u0026.";
  // Keys are full command paths, so a renamed command needs its key changed here too. In the JSON
  // samples the tab marks a line as typed text, and the spaces after it are the sample's own
  // indentation.
  return {
      {"keyvane del", {{"key"}, "Deletes the secret stored under key. Prints nothing."}},
      {"keyvane get",
       {{"key"},
        "Prints the text stored under key exactly as the service sends it, followed by a line "
        "end. An array or a map stored under the key comes out as its compact JSON text."}},
      {"keyvane get-array",
       {{"key"},
        "Prints the array of texts stored under key as JSON, each element on a line of its own, "
        "indented by two spaces:\n\n\t[\n\t  \"a\",\n\t  \"b\"\n\t]\n\nAn empty array prints as "
        "[], a stored null as null. " +
            jsonEscapes +
            " A stored value that is not a JSON array of texts (or null) is an error."}},
      {"keyvane get-map",
       {{"key"},
        "Prints the map of texts stored under key as JSON, each member on a line of its own, "
        "indented by two spaces and sorted by name (in byte order):\n\n\t{\n\t  \"host\": "
        "\"db.internal\",\n\t  \"user\": \"app\"\n\t}\n\nAn empty map prints as {}, a stored "
        "null as null. " +
            jsonEscapes +
            " A stored value that is not a JSON object of texts (or null) is an error."}},
      {"keyvane set",
       {{"key", "value"},
        "Stores value, a text, under key in place of what was stored there. Prints nothing."}},
      {"keyvane set-array",
       {{"key"},
        "Stores an array of texts under key in place of what was stored there. Each --value "
        "adds one element, in order. A --value-file holds the array as JSON and replaces the "
        "elements that --value gave:\n\n\t[\"a\", \"b\"]\n\nA null element of the file keeps "
        "the element of --value at its place (or is empty), and a file that holds only null "
        "stores no array at all (null). An empty --value-file names no file. Prints nothing."}},
      {"keyvane set-map",
       {{"key"},
        "Stores a map of texts under key in place of what was stored there. Each --value adds "
        "its name=value pairs. A --value-file holds a JSON object whose members are put over "
        "those that --value gave:\n\n\t{\"user\": \"app\", \"host\": \"db.internal\"}\n\nA "
        "member null of the file sets an empty text, and a file that holds only null stores no "
        "map at all (null). An empty --value-file names no file. Prints nothing."}},
  };
}

// The messages that a user of keyvane meets most, and what to do about them.
std::vector<NoteEntry> keyvaneDiagnostics() {
  // In a term the fixed words of a message are bold and the part that varies is italic. The pieces
  // are joined without a separator, so a space between them has to be inside one of them, as in
  // "certificate: ".
  return {
      {Bold("request did not succeed"),
       "The service answered with a status other than 200 (keyvane shows neither the status "
       "nor the answer's body). A read of a key under which nothing is stored ends so: the "
       "service answers it with 404."},
      {Bold("tls: failed to verify certificate: ") + Italic("reason"),
       "keyvane refused the server's certificate. The reason names that certificate (its "
       "subject and issuer) and the CA file (ca in config.yaml), and says why: it does not lead "
       "to a CA of that file (which may hold another CA of the same name, made anew), it has "
       "expired or is not valid yet (its dates and the local clock), it does not name the host "
       "of api-base (the names that it holds: a host name needs a DNS entry, an IP address an "
       "IP entry), or it is not meant for a TLS server."},
      {Bold("tls: no client certificate was sent: ") + Italic("reason"),
       "The server accepts only client certificates issued by the CAs that it names, and the "
       "certificate of client-cert is issued by another; the reason names both."},
      {Bold("tls: the server refused the client certificate ") + Italic("reason"),
       "The client certificate went out and the server refused it: it has expired (its dates "
       "and the local clock), the server does not know its CA, or it is not meant for a TLS "
       "client."},
      {Bold("parse \"") + Italic("address") + Bold("\": no scheme: ") + Italic("reason"),
       "api-base lacks https:// in front of the host."},
      {Bold("could not load client cert/key: ") + Italic("reason"),
       "client-cert or client-key cannot be read, holds no PEM block of the right kind, or the "
       "key does not belong to the certificate."},
      {Bold("ca file '") + Italic("path") + Bold("' does not exist or is inaccesible"),
       "A file that config.yaml names, or its default, is missing; the same for client cert "
       "file and client key file. Reported on standard output, before any command runs."},
  };
}

}  // namespace

PageNotes KeyvaneNotes() {
  PageNotes notes;
  // For the request described in the last paragraph, the key "db" is the bytes 64 62 in
  // hexadecimal, which unpadded base64url writes as ZGI, so the address ends in ?key=ZGI; with
  // padding it would be ZGI=.
  notes.description = {
      "Varnhold is the secrets service that keyvane is the client of: it keeps named secrets, "
      "each a text, an array of texts or a map of texts, stored under a key. keyvane reads, "
      "writes and deletes one secret per run. It talks to the service over HTTPS and proves "
      "who it is with a client certificate (mutual TLS); keyvane-devserver(1) stands in for the "
      "service on a local machine.",
      "Before it looks at the command line, keyvane loads its configuration, config.yaml (see "
      "FILES). Without a valid one no command runs, help and completion included.",
      "config.yaml is a YAML map with the keys api-base (the service's base address, "
      "required), ca (the CA certificate that the service's certificate must chain to), "
      "client-cert (the client certificate) and client-key (its private key). The three files "
      "are PEM; they default to ca.crt, client.crt and client.key in the configuration folder, "
      "and each must exist. A relative path in config.yaml is taken from the working directory "
      "of keyvane, not from the configuration folder, and so is a relative --value-file.",
      "Each command sends one request to api-base followed by ?key= and the key in unpadded "
      "base64url (RFC 4648), over TLS 1.2 or 1.3. The server's certificate must lead to a CA of "
      "the ca file and name the host of api-base; the client certificate goes out when the "
      "server asks for one and names its CA among those it accepts. A command succeeds only "
      "when the service answers with the status 200.",
  };
  notes.commands = keyvaneCommands();
  notes.exitStatus = {
      {Bold("0"), "The command succeeded, or help was printed."},
      {Bold("1"),
       "It failed: the configuration could not be loaded (reported on standard output), or the "
       "command line was wrong, or the service or the connection to it failed (reported on "
       "standard error: the shell's report with the command's usage, then the message once "
       "more, so that the last line is the reason)."},
  };
  notes.diagnostics = keyvaneDiagnostics();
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
  // In the second term only ca.crt carries the folder; client.crt and client.key are to be read as
  // lying in the same one. The Windows path has single backslashes in the text, and Escape writes
  // each as \e.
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
      "Files are created exclusively: certloom never overwrites an existing file, and the "
      "output folder must exist (see FILES).",
      "A CA is valid for 10 years and a leaf certificate for 1 year from the moment it is "
      "made, the years counted in the local time zone.",
  };
  // The meaning of a status differs between the programs: here a wrong command line ends with 1,
  // while in DevserverNotes it ends with 2. A list cannot be copied from one page to another.
  notes.exitStatus = {
      {Bold("0"),
       "The command succeeded, or help was printed. A command that has subcommands, given none "
       "of them, prints its help and ends with 0, also when the word after it is no subcommand "
       "at all: certloom generate cs prints the help of generate and ends with 0."},
      {Bold("1"),
       "An error: an unknown command after certloom itself, a wrong command line, a required "
       "option missing, or a file that could not be read or already exists. The report is on "
       "standard error."},
      {Bold("2"),
       "An internal failure stopped the run; its message and a stack trace are on standard "
       "error."},
  };
  notes.environment = with({{variable("TZ"),
                             "The local time zone, in which the validity years "
                             "are counted."}},
                           completionEnvironment("certloom"));
  // This is roff already, so the suffixes below can be appended directly. Their dot starts no
  // request, since roff looks for one only at the beginning of a line and the dot follows a name.
  std::string prefix = Italic("output-dir") + "/" + Italic("name");
  // The umask can only lower the modes: with a umask of 077 a certificate made with 0644 ends as
  // 0600, and with 022 the key's 0600 stays unchanged.
  notes.files = {
      {prefix + ".crt",
       "The certificate, one PEM block, created with mode 0644 (less the umask). output-dir is "
       "--output-dir, by default the working directory; name is --name."},
      {prefix + ".key",
       "The private key, one PKCS #8 PEM block, created with mode 0600 (less the umask), so "
       "that only its owner may read it. On Windows the modes count as far as the file system "
       "keeps them."},
  };
  notes.notes = {
      "A leaf certificate whose common name equals that of its CA bears the CA's name as both "
      "subject and issuer, and certloom gives it no authority key identifier. OpenSSL (openssl "
      "verify) and NSS (certutil -V) then take it for a self-signed certificate and refuse it. "
      "Give each leaf a common name of its own.",
  };
  notes.seeAlso = {"keyvane(1)", "openssl(1)"};
  return notes;
}

// Fills only the description, exit status, example introduction and related pages. The empty lists
// make WriteNotes leave out DIAGNOSTICS, ENVIRONMENT, FILES and NOTES.
PageNotes DevserverNotes() {
  PageNotes notes;
  // In the file names described here, the key "db" becomes 6462, the hexadecimal values of its two
  // bytes.
  notes.description = {
      "keyvane-devserver serves the secrets service's protocol on a local address, for "
      "trying out keyvane(1) and for tests. It takes only clients whose certificate chains to "
      "the CA given with --ca. The secrets are kept in memory, or with --data-dir one file per "
      "secret in that folder, named by the key's bytes in lower-case hexadecimal.",
      "When it is ready it prints, on standard output, a config.yaml for keyvane that points "
      "at it (the ca, client-cert and client-key lines when it can tell them from the files, "
      "else as comments), and then \"listening on https://ADDRESS:PORT\". It logs one line "
      "per request (method, key decoded and quoted, status) and one per refused TLS handshake "
      "(address and reason) on standard error, never a value. It stops on SIGINT "
      "(Ctrl-C) or SIGTERM; on Windows also when its standard input, a pipe, is closed.",
  };
  notes.exitStatus = {
      {Bold("0"), "It was stopped, or it printed its usage or its version."},
      {Bold("1"),
       "It could not serve: a file could not be loaded, the address could not be bound, or "
       "the data folder could not be opened."},
      {Bold("2"), "The command line was wrong; the usage is printed on standard error."},
  };
  // Ends with a colon because an example has to follow; WriteNotes prints it only when it gets
  // example blocks. It also relies on the keyvane page showing the certloom commands that make
  // these files.
  notes.examplesIntroduction =
      "Serve on port 8443 with the CA, the server certificate and its key that certloom(1) "
      "made as in the EXAMPLES of keyvane(1). The server prints a config.yaml for keyvane that "
      "points at it, and then serves until it is stopped:";
  notes.seeAlso = {"keyvane(1)", "certloom(1)"};
  return notes;
}

// Appends to page, so the title and the earlier sections must have been written before this call.
// The examples are a separate argument; PageNotes holds only their introduction.
void WriteNotes(RoffWriter& page, const PageNotes& notes,
                const std::vector<std::vector<std::string>>& examples) {
  // The term goes through untouched, for escaping it would print its font changes as text. The
  // entry's text is escaped here because tagged expects roff for both arguments.
  auto list = [&](std::string_view heading, const std::vector<NoteEntry>& entries) {
    // Returning before the heading keeps an empty list from leaving a heading with nothing under
    // it.
    if (entries.empty()) return;
    page.section(heading);
    for (const NoteEntry& entry : entries) page.tagged(entry.termRoff, Escape(entry.text));
  };
  list("EXIT STATUS", notes.exitStatus);
  list("DIAGNOSTICS", notes.diagnostics);
  list("ENVIRONMENT", notes.environment);
  list("FILES", notes.files);
  if (!notes.notes.empty()) {
    page.section("NOTES");
    // paragraph escapes its text itself. Calling Escape here as well would turn a backslash into
    // \e and then into \ee, which prints an extra e.
    for (const std::string& paragraph : notes.notes) page.paragraph(paragraph);
  }
  if (!examples.empty()) {
    page.section("EXAMPLES");
    if (!notes.examplesIntroduction.empty()) page.paragraph(notes.examplesIntroduction);
    for (const auto& lines : examples) page.example(lines);
  }
  // A plain return is enough only while SEE ALSO is the last section; a section added after it
  // would be skipped for pages without references.
  if (notes.seeAlso.empty()) return;
  page.section("SEE ALSO");
  for (std::size_t i = 0; i < notes.seeAlso.size(); ++i) {
    // The comma has no space before it, so it joins the roman argument: two references give ".BR
    // certloom (1)," and ".BR keyvane\-devserver (1)". raw is needed because escaped text would
    // have its leading dot guarded and lose the macro.
    page.raw(pageReference(notes.seeAlso[i]) + (i + 1 < notes.seeAlso.size() ? "," : ""));
  }
}

}  // namespace docgen
