// Fills the generated sections of a manual from the vocabulary tables, so that the manual's
// tables of statements, reserved words, built-in functions, operators, constants and error
// messages are the interpreter's own. The error messages are compiled in from the engine's
// table, orvela/errors.def.
//
//   docgen VOCABULARY-DIR IN.md OUT.md
//
// A generated section is the text between a line "<!-- generated: NAME -->" and the next line
// "<!-- end generated -->"; both lines are kept and what lies between them is replaced. The
// names are statements, keywords, builtins, operators, constants and errors, and "file PATH",
// which puts in the file PATH (relative to the folder above IN.md's folder) as a block of C. An
// unknown name, a section left open or a table or file that cannot be read ends the tool with
// status 1.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Row = std::vector<std::string>;

std::vector<Row> read_tsv(const std::string &path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<Row> rows;
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (header) {
      header = false;
      continue;
    }
    if (line.empty()) continue;
    Row row;
    std::string field;
    std::istringstream fields(line);
    while (std::getline(fields, field, '\t')) row.push_back(field);
    if (!line.empty() && line.back() == '\t') row.push_back("");
    rows.push_back(row);
  }
  return rows;
}

std::string field(const Row &row, size_t i) { return i < row.size() ? row[i] : std::string(); }

// Text for a table cell of code: in back quotes, with the bar escaped; a back quote in the text
// takes a double back-quote fence.
std::string code(const std::string &text) {
  std::string escaped;
  for (char c : text) {
    if (c == '|') escaped += "\\|";
    else escaped += c;
  }
  if (escaped.find('`') != std::string::npos) return "`` " + escaped + " ``";
  return "`" + escaped + "`";
}

std::string cell(const std::string &text) {
  std::string escaped;
  for (char c : text) {
    if (c == '|') escaped += "\\|";
    else if (c == '<') escaped += "&lt;";
    else if (c == '*' || c == '_') escaped += std::string("\\") + c;
    else escaped += c;
  }
  return escaped;
}

// The words of a syntax line as a reader writes them: keywords and symbols as they are, the
// syntax classes as placeholders, and the builder's marks left out.
std::string statement_form(const std::string &items) {
  static const std::map<std::string, std::string> placeholder = {
      {"EXPR", "expr"},        {"EXPRS", "expr, ..."}, {"LVAL", "var"},        {"LVALS", "var, ..."},
      {"SYMBOL", "word"},      {"LABELREF", "label"},  {"LABEL", "label"},     {"FUNC", "name"},
      {"NAME", "var"},         {"STR", "\"text\""},    {"CNAME", "name"},      {"GCNAME", "name"},
      {"CVALUE", "constant"},  {"LOCALS", "param, ..."}, {"GLOBALS", "var, ..."}, {"MODNAME", "name"},
      {"PRAGMA", "word"},      {"THISFUNC", "name"}};
  static const std::set<std::string> silent = {"NL", "NONODE", "COMMIT", "FSTART", "FEND", "NARGS", "MODEND"};
  std::istringstream words(items);
  std::string word, out;
  while (words >> word) {
    std::string text;
    if (silent.count(word) || word.rfind("JUMP_", 0) == 0 || word.rfind("LAND_", 0) == 0 ||
        word.rfind("MARK_", 0) == 0 || word.front() == '[')
      continue;
    auto p = placeholder.find(word);
    if (p != placeholder.end()) text = "<" + p->second + ">";
    else if (word.size() == 3 && word.front() == '\'' && word.back() == '\'') text = word.substr(1, 1);
    else text = word;
    if (!out.empty() && text != "," && text != ")" && text != ":" && out.back() != '(') out += ' ';
    out += text;
  }
  return out;
}

struct Tables {
  std::vector<Row> keywords, builtins, operators, constants, lines;
};

struct ErrorRow {
  int code;
  const char *message;
};

constexpr ErrorRow kErrorTable[] = {
#define OV_ERROR(code, name, text) {code, text},
#include "orvela/errors.def"
};

void statements(const Tables &t, std::ostream &out) {
  out << "| statement | form |\n|---|---|\n";
  std::set<std::string> seen;
  for (const Row &r : t.lines) {
    std::string form = statement_form(field(r, 3));
    if (form.empty() || !seen.insert(form).second) continue;
    out << "| " << field(r, 1) << " | " << code(form) << " |\n";
  }
}

void keywords(const Tables &t, std::ostream &out) {
  std::set<std::string> words;
  for (const Row &r : t.keywords) words.insert(field(r, 0));
  for (const Row &r : t.builtins) {
    std::istringstream names(field(r, 4));
    std::string name;
    while (std::getline(names, name, ',')) words.insert(name);
  }
  for (const Row &r : t.operators) {
    const std::string &w = field(r, 2);
    if (!w.empty() && std::isalpha(static_cast<unsigned char>(w[0]))) words.insert(w);
  }
  out << words.size() << " reserved words:\n\n";
  std::string line;
  for (const std::string &w : words) {
    std::string item = "`" + w + "`";
    if (line.size() + item.size() + 1 > 96) {
      out << line << "\n";
      line.clear();
    }
    line += line.empty() ? item : " " + item;
  }
  if (!line.empty()) out << line << "\n";
}

void builtins(const Tables &t, std::ostream &out) {
  std::vector<Row> rows = t.builtins;
  std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return field(a, 4) < field(b, 4); });
  out << "| function | arguments |\n|---|---|\n";
  for (const Row &r : rows) {
    std::string names, min = field(r, 2), max = field(r, 3);
    std::istringstream list(field(r, 4));
    std::string name;
    while (std::getline(list, name, ',')) names += (names.empty() ? "" : ", ") + code(name);
    // A maximum in the thousands stands for "any number".
    std::string count = min == max ? min : max.size() > 3 ? min + " or more" : min + " to " + max;
    out << "| " << names << " | " << count << " |\n";
  }
}

void operators(const Tables &t, std::ostream &out) {
  out << "| operator | unary | binary precedence (1 binds tightest) |\n|---|---|---|\n";
  size_t extensions = 0;
  for (const Row &r : t.operators) {
    if (field(r, 1).rfind("EXTOP", 0) == 0) {
      extensions++;
      continue;
    }
    std::string binary = field(r, 4);
    out << "| " << code(field(r, 2)) << " | " << (field(r, 3) == "1" ? "yes" : "no") << " | "
        << (binary.empty() ? "not binary" : binary) << " |\n";
  }
  out << "\nBesides these, " << extensions
      << " extension operators (two-character symbols such as `+>`) take the precedence that a"
         " program declares for them; see modules.md.\n";
}

void constants(const Tables &t, std::ostream &out) {
  out << "| constant | value |\n|---|---|\n";
  for (const Row &r : t.constants) out << "| " << code(field(r, 0)) << " | " << field(r, 1) << " |\n";
}

void errors(const Tables &, std::ostream &out) {
  out << "| code | hex | message |\n|---|---|---|\n";
  for (const ErrorRow &e : kErrorTable) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", e.code);
    out << "| " << e.code << " | &H" << hex << " | " << cell(e.message) << " |\n";
  }
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 4) {
    std::cerr << "usage: docgen VOCABULARY-DIR IN.md OUT.md\n";
    return 1;
  }
  try {
    const std::string dir = argv[1];
    Tables t{read_tsv(dir + "/keywords.tsv"),  read_tsv(dir + "/builtins.tsv"),
             read_tsv(dir + "/operators.tsv"), read_tsv(dir + "/constants.tsv"),
             read_tsv(dir + "/syntax-lines.tsv")};
    const std::map<std::string, std::function<void(const Tables &, std::ostream &)>> sections = {
        {"statements", statements}, {"keywords", keywords},   {"builtins", builtins},
        {"operators", operators},   {"constants", constants}, {"errors", errors}};

    std::ifstream in(argv[2]);
    if (!in) throw std::runtime_error(std::string("cannot read ") + argv[2]);
    std::ostringstream out;
    std::string line;
    const std::string open = "<!-- generated: ", close = "<!-- end generated -->";
    while (std::getline(in, line)) {
      out << line << "\n";
      if (line.rfind(open, 0) != 0) continue;
      std::istringstream words(line.substr(open.size()));
      std::string name, argument;
      words >> name >> argument;
      auto s = sections.find(name);
      if (s == sections.end() && name != "file") throw std::runtime_error("unknown generated section " + name);
      bool closed = false;
      while (std::getline(in, line))
        if (line == close) {
          closed = true;
          break;
        }
      if (!closed) throw std::runtime_error("generated section " + name + " is not closed");
      if (name == "file") {
        std::string manual = argv[2];
        std::string root = manual.substr(0, manual.find_last_of('/') + 1) + "../";
        std::ifstream listed(root + argument, std::ios::binary);
        if (!listed) throw std::runtime_error("cannot read " + root + argument);
        out << "```c\n" << listed.rdbuf() << "```\n";
      } else {
        s->second(t, out);
      }
      out << close << "\n";
    }
    std::ofstream result(argv[3], std::ios::binary);
    result << out.str();
    if (!result) throw std::runtime_error(std::string("cannot write ") + argv[3]);
  } catch (const std::exception &e) {
    std::cerr << "docgen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
