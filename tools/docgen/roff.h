// Writing manual pages in roff with the man(7) macros.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace docgen {

/// How a "-" is written. In literal text (option names, commands, file names:
/// what a reader types) every "-" is a minus sign, so that it can be copied.
/// In prose only a "-" that starts a word is ("--name", "-v"); hyphens inside
/// words stay hyphens.
enum class Hyphens { Prose, Literal };

/// `text` as roff input: backslashes as \e, a leading "." or "'" guarded with
/// \&, a tab as a space, characters outside ASCII as \[uXXXX] (invalid UTF-8
/// as U+FFFD), and the hyphens as `hyphens` says. Line ends are kept.
std::string Escape(std::string_view text, Hyphens hyphens = Hyphens::Prose);

/// Inline font changes of literal text, back to roman afterwards; the text
/// is never hyphenated at a line end.
std::string Bold(std::string_view text);
std::string Italic(std::string_view text);

/// Roff of several pieces ("[\fB\-\-port\fR \fIPORT\fR]") as one word
/// that neither breaks at its spaces nor hyphenates: a \% inside a word would
/// make a hyphenation point there.
std::string OneWord(std::string_view roff);

/// A usage line such as "keyvane get [flags]": `path` in bold, the rest roman
/// with the words in brackets in italics.
std::string UsageLine(std::string_view path, std::string_view rest);

/// Markdown prose as roff: the `code` spans in bold, the rest escaped.
std::string InlineCode(std::string_view markdown);

/// A page, one macro or text line at a time.
class RoffWriter {
 public:
  /// .TH: the page's name, section, source (package and version) and manual.
  void title(std::string_view name, std::string_view section, std::string_view source,
             std::string_view manual);
  void section(std::string_view heading);
  void subsection(std::string_view heading);
  /// A new paragraph of prose, escaped and filled.
  void paragraph(std::string_view text);
  /// A new paragraph of lines that are roff already.
  void paragraphRoff(std::string_view roff);
  /// A hanging paragraph: `tagRoff` (roff already) on its own line, `bodyRoff` indented.
  void tagged(std::string_view tagRoff, std::string_view bodyRoff);
  /// Lines shown as typed: indented, no filling, hyphens as minus signs.
  void example(const std::vector<std::string>& lines);
  /// A line break inside a paragraph.
  void lineBreak();
  /// Lines that are roff already; empty lines are dropped.
  void raw(std::string_view roff);

  const std::string& text() const { return text_; }

 private:
  void line(std::string_view roff);
  std::string text_;
};

}  // namespace docgen
