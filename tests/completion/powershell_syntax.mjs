// Parses each PowerShell script named on the command line with tree-sitter's
// PowerShell grammar and fails when one is empty or its tree holds an ERROR or
// MISSING node. Each such node is printed with its position and the lines
// around it. Usage: node powershell_syntax.mjs SCRIPT...
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { Language, Parser } from "web-tree-sitter";

const require = createRequire(import.meta.url);
const CONTEXT_LINES = 3;
const MAX_REPORTED = 10;

// The ERROR and MISSING nodes of the tree, in source order. Subtrees without
// an error are skipped, since the parser marks every ancestor of one.
function problems(node, found = []) {
  if (node.isError || node.isMissing) {
    found.push(node);
    return found;
  }
  if (!node.hasError) return found;
  for (const child of node.children) {
    if (child) problems(child, found);
  }
  return found;
}

function describe(node, lines) {
  const { row, column } = node.startPosition;
  const what = node.isMissing ? `MISSING ${node.type}` : "ERROR";
  const out = [`  ${what} at line ${row + 1}, column ${column + 1}:`];
  const first = Math.max(0, row - CONTEXT_LINES);
  const last = Math.min(lines.length - 1, row + CONTEXT_LINES);
  for (let i = first; i <= last; i++) {
    out.push(`  ${i === row ? ">" : " "}${String(i + 1).padStart(5)} | ${lines[i]}`);
    if (i === row) out.push(`         | ${" ".repeat(column)}^`);
  }
  return out.join("\n");
}

const files = process.argv.slice(2);
if (files.length === 0) {
  console.error("usage: node powershell_syntax.mjs SCRIPT...");
  process.exit(2);
}

await Parser.init();
const parser = new Parser();
parser.setLanguage(
  await Language.load(require.resolve("tree-sitter-powershell/tree-sitter-powershell.wasm")),
);

let failed = 0;
for (const file of files) {
  const text = readFileSync(file, "utf8");
  if (text.trim() === "") {
    console.log(`FAIL ${file}: the script is empty`);
    failed++;
    continue;
  }
  const lines = text.split("\n");
  const tree = parser.parse(text);
  const found = problems(tree.rootNode);
  if (found.length === 0) {
    console.log(`ok   ${file} (${lines.length - (text.endsWith("\n") ? 1 : 0)} lines)`);
  } else {
    console.log(`FAIL ${file}: ${found.length} syntax error(s)`);
    for (const node of found.slice(0, MAX_REPORTED)) console.log(describe(node, lines));
    if (found.length > MAX_REPORTED) console.log(`  ... and ${found.length - MAX_REPORTED} more`);
    failed++;
  }
  tree.delete();
}
console.log(`${files.length - failed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
