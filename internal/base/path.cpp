/*
 * Works on path text alone: JoinSlashPath puts two parts together and leaves the tidying to
 * CleanSlashPath, which splits at "/", keeps a stack of elements and joins what remains.
 */
#include "internal/base/path.h"

#include <vector>

namespace base {

std::string CleanSlashPath(std::string_view path) {
  if (path.empty()) return ".";
  const bool rooted = path.front() == '/';
  std::vector<std::string_view> elements;
  std::size_t start = 0;
  // With `<=`, a path ending in "/" gives one last empty element, which is skipped; `start` then
  // lies past the end.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view element = path.substr(start, end - start);
    start = end + 1;
    if (element.empty() || element == ".") continue;
    if (element == "..") {
      // Only a real name can be taken back: "a/.." empties the stack, while "../.." keeps both
      // elements.
      if (!elements.empty() && elements.back() != "..") {
        elements.pop_back();
      } else if (!rooted) {
        elements.push_back(element);
      }
      continue;
    }
    elements.push_back(element);
  }
  std::string out = rooted ? "/" : "";
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) out.push_back('/');
    out.append(elements[i]);
  }
  return out.empty() ? "." : out;
}

std::string JoinSlashPath(std::string_view first, std::string_view second) {
  if (first.empty() && second.empty()) return "";
  if (first.empty()) return CleanSlashPath(second);
  if (second.empty()) return CleanSlashPath(first);
  std::string joined(first);
  joined.push_back('/');
  joined.append(second);
  return CleanSlashPath(joined);
}

}  // namespace base
