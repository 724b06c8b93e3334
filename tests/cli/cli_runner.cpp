// Runs the basic executable as a process for each step of a .case file and compares its
// standard output, standard error and exit status exactly. See README.md beside this file.
//
// Usage: cli_runner [--expect-mismatch] BASIC CASE-FILE
// Exit: 0 all steps match, 1 a mismatch, 2 a bad case file or a failure of the runner itself,
// 77 the case was skipped. With --expect-mismatch, 0 and 1 are swapped (the runner's self-check).
#include <regex.h>
#include <utime.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "subprocess.h"

namespace {

namespace fs = std::filesystem;

// Turns a case file into a list of process runs and judges what each run leaves behind. parse_case
// reads the whole file before anything starts, replacing {name} texts and collecting setup lines
// until a 'run' line takes them; expectation lines then change the latest step. run_case performs
// the steps in order in one temporary directory, so a later step sees the files of earlier ones.
// compare returns text for a difference and nothing for a match, so an empty report means that a
// step passed. Malformed input is thrown as CaseError, which main turns into exit status 2.
struct CaseError {
  std::string message;
};

// One file condition examined after its step's process has ended; contents matters for the
// Contents kind alone and is compared literally, without patterns.
struct FileCheck {
  enum Kind { Contents, Exists, Absent } kind;
  std::string name;
  std::string contents;
};

// One process run with its setup and expectations. The *_before lists are applied just before the
// start, in the order run_case gives them, not in the order of the case file.
struct Step {
  int line = 0;
  std::vector<std::string> args;
  std::string stdin_text;
  std::map<std::string, std::optional<std::string>> env; // none: removed
  std::vector<std::pair<std::string, std::string>> files_before; // name, bytes
  std::vector<std::pair<std::string, std::string>> appends_before;
  std::vector<std::string> basic_copies_before;
  std::vector<std::pair<std::string, long>> mtimes_before; // name, seconds since 1970
  std::string program; // executable to start instead of basic (relative to the case directory)
  // Optional rather than plain text, so that an empty argv[0] can be requested and told apart from
  // the default, the executable's path.
  std::optional<std::string> argv0;
  // The defaults are expectations too: a step that says nothing about status, stdout or stderr
  // must exit with 0 and print nothing.
  int status = 0;
  std::string out, err;
  bool out_regex = false, err_regex = false;
  std::vector<FileCheck> checks;
};

// The steps in file order, and paths whose presence on the machine skips the whole case, wherever
// in the file they are named.
struct Case {
  std::vector<Step> steps;
  std::vector<std::string> skip_if_exists;
};

// Replaces each {name} in map order, by name. The search resumes after the inserted value, so a
// value containing its own key cannot loop, but a value may bring in a {name} that sorts later and
// is then replaced as well. Unknown names stay as they are.
std::string substitute(std::string text, const std::map<std::string, std::string> &vars) {
  for (const auto &[name, value] : vars) {
    std::string key = "{" + name + "}";
    for (size_t pos = 0; (pos = text.find(key, pos)) != std::string::npos; pos += value.size())
      text.replace(pos, key.size(), value);
  }
  return text;
}

// {repeat:N:text} becomes N copies of text separated by spaces, '#' in text being 1..N.
std::string expand_repeats(std::string text) {
  // The search starts afresh after each replacement until no marker is left. In "{repeat:3:a#}"
  // the count begins 8 characters after the brace and the first '}' ends the text, giving "a1 a2
  // a3". A count below 1 leaves an empty text.
  for (size_t at; (at = text.find("{repeat:")) != std::string::npos;) {
    size_t colon = text.find(':', at + 8), close = text.find('}', at);
    if (colon == std::string::npos || close == std::string::npos || colon > close)
      throw CaseError{"malformed {repeat:N:text} in: " + text};
    int n = std::stoi(text.substr(at + 8, colon - at - 8));
    std::string pattern = text.substr(colon + 1, close - colon - 1), out;
    for (int i = 1; i <= n; i++) {
      std::string item = pattern;
      // Ends because the digits put in for '#' contain no '#' themselves.
      for (size_t p; (p = item.find('#')) != std::string::npos;) item.replace(p, 1, std::to_string(i));
      if (i > 1) out += ' ';
      out += item;
    }
    text.replace(at, close - at + 1, out);
  }
  return text;
}

// Whether [line] as a whole matches the POSIX extended regular expression [pattern].
bool full_match(const std::string &line, const std::string &pattern) {
  regex_t re;
  // The parentheses keep the anchors around the whole pattern: without them "a|b" would become
  // "^a|b$" and accept "axx".
  if (regcomp(&re, ("^(" + pattern + ")$").c_str(), REG_EXTENDED | REG_NOSUB) != 0)
    throw CaseError{"bad regular expression: " + pattern};
  bool ok = regexec(&re, line.c_str(), 0, nullptr, 0) == 0;
  regfree(&re);
  return ok;
}

// Splits at blanks; "..." groups (an empty "" is an empty argument); \ escapes the next character.
std::vector<std::string> split_words(const std::string &text) {
  std::vector<std::string> words;
  std::string word;
  // in_word is kept apart from word being empty, since an opening quote alone already begins an
  // argument; this is how "" survives as an empty one.
  bool in_word = false, quoted = false;
  for (size_t i = 0; i < text.size(); i++) {
    char c = text[i];
    // Tested before quotes and blanks, so an escape works inside quotes too. A backslash at the
    // very end has nothing to escape and is kept as a character.
    if (c == '\\' && i + 1 < text.size()) {
      word += text[++i];
      in_word = true;
    } else if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (quoted) throw CaseError{"unterminated quote in: " + text};
  if (in_word) words.push_back(word);
  return words;
}

// Hex digits in pairs; blanks and line ends between them are ignored.
std::string from_hex(const std::string &text, size_t line) {
  std::string bytes, digits;
  for (char c : text) {
    // The cast is needed because the character tests are undefined for negative char values.
    if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    else if (!std::isspace(static_cast<unsigned char>(c)))
      throw CaseError{"line " + std::to_string(line + 1) + ": not a hex digit in a hex body"};
  }
  if (digits.size() % 2) throw CaseError{"line " + std::to_string(line + 1) + ": odd number of hex digits"};
  for (size_t k = 0; k < digits.size(); k += 2) bytes += static_cast<char>(std::stoi(digits.substr(k, 2), nullptr, 16));
  return bytes;
}

Case parse_case(std::istream &in, const std::map<std::string, std::string> &vars) {
  Case result;
  // Unlike the pending lists, this is copied into each step and not emptied, so env and unset hold
  // for all later runs until changed again.
  std::map<std::string, std::optional<std::string>> env;
  std::vector<std::pair<std::string, std::string>> pending_files, pending_appends;
  std::vector<std::string> pending_copies;
  std::vector<std::pair<std::string, long>> pending_mtimes;
  std::string pending_stdin;
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);

  // Throws and so does not return; the code after a call may rely on the condition it tested.
  auto fail = [](size_t i, const std::string &what) { throw CaseError{"line " + std::to_string(i + 1) + ": " + what}; };
  for (size_t i = 0; i < lines.size(); i++) {
    std::string line = lines[i];
    if (line.empty() || line[0] == '#') continue;
    // A directive may end in <<TAG: its body is the following lines up to a line TAG.
    std::string body;
    bool has_body = false;
    // A "<<" counts as a body mark only when no blank follows it in the line, so "a << b" remains
    // ordinary text.
    if (size_t h = line.rfind("<<"); h != std::string::npos && line.find(' ', h) == std::string::npos) {
      std::string tag = line.substr(h + 2);
      line = line.substr(0, h);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      size_t start = i;
      // Body lines are taken raw, so empty lines and lines starting with '#' belong to the body.
      // The loop leaves i on the closing tag, which the outer loop then steps over.
      for (i++; i < lines.size() && lines[i] != tag; i++) body += lines[i] + "\n";
      if (i >= lines.size()) fail(start, "no closing " + tag);
      has_body = true;
    }
    size_t sp = line.find(' ');
    std::string word = line.substr(0, sp);
    std::string rest = sp == std::string::npos ? "" : line.substr(sp + 1);
    if (!word.empty() && word.back() == ':') word.pop_back();
    bool noeol = false;
    // The colon is already gone here, so "stdout-noeol:" becomes "stdout" with noeol set.
    if (word.size() > 6 && word.ends_with("-noeol")) {
      noeol = true;
      word.resize(word.size() - 6);
    }
    // Done before substitution, so the line end removed is the one from the case file, not one
    // that a substituted value ends with.
    if (has_body && noeol && !body.empty()) body.pop_back();
    body = substitute(body, vars);
    rest = substitute(rest, vars);
    // Fetched anew for each directive, since adding a step may move the others in memory.
    Step *step = result.steps.empty() ? nullptr : &result.steps.back();
    auto need_step = [&] {
      if (!step) fail(i, "'" + word + "' before the first 'run'");
    };
    auto need_body = [&] {
      if (!has_body) fail(i, "'" + word + "' needs a <<TAG body");
    };

    if (word == "run") {
      Step s;
      s.line = static_cast<int>(i + 1);
      // Variables were replaced earlier, so the '}' of a {name} inside a repeat cannot end it
      // early. Splitting comes last: a value with blanks becomes several arguments unless the case
      // file quotes it.
      s.args = split_words(expand_repeats(rest));
      s.env = env;
      // Setup belongs to this run alone. The containers are cleared as well because a moved-from
      // one has no promised contents.
      s.files_before = std::move(pending_files);
      s.appends_before = std::move(pending_appends);
      s.basic_copies_before = std::move(pending_copies);
      s.mtimes_before = std::move(pending_mtimes);
      pending_mtimes.clear();
      s.stdin_text = std::move(pending_stdin);
      pending_files.clear();
      pending_appends.clear();
      pending_copies.clear();
      pending_stdin.clear();
      result.steps.push_back(std::move(s));
    } else if (word == "env") {
      // The first '=' separates, so A=b=c sets A to "b=c".
      size_t eq = rest.find('=');
      if (eq == std::string::npos) fail(i, "env needs NAME=value");
      env[rest.substr(0, eq)] = rest.substr(eq + 1);
    } else if (word == "unset") {
      // Stores an empty optional instead of erasing the entry: the step must record that the
      // variable is to be removed.
      env[rest] = std::nullopt;
    } else if (word == "file") {
      need_body();
      pending_files.emplace_back(rest, body);
    } else if (word == "file-hex" || word == "append-hex") {
      need_body();
      (word == "file-hex" ? pending_files : pending_appends).emplace_back(rest, from_hex(body, i));
    } else if (word == "mtime") {
      // Split as words, so a name with blanks needs quotes here, while file and append-hex take
      // the rest of the line as the name.
      auto words = split_words(rest);
      if (words.size() != 2) fail(i, "mtime needs NAME SECONDS");
      pending_mtimes.emplace_back(words[0], std::stol(words[1]));
    } else if (word == "copy-basic") {
      pending_copies.push_back(rest);
    } else if (word == "program") {
      need_step();
      step->program = rest;
    } else if (word == "argv0") {
      need_step();
      step->argv0 = rest;
    } else if (word == "stdin") {
      need_body();
      // Replaces an earlier stdin still waiting for its run, whereas files and appends accumulate.
      pending_stdin = body;
    } else if (word == "status") {
      need_step();
      step->status = std::stoi(rest);
    } else if (word == "stdout" || word == "stdout-match") {
      need_step();
      need_body();
      step->out = body;
      // With the -match form each body line is a pattern for one whole output line.
      step->out_regex = word == "stdout-match";
    } else if (word == "stderr" || word == "stderr-match") {
      need_step();
      need_body();
      step->err = body;
      step->err_regex = word == "stderr-match";
    } else if (word == "expect-file") {
      need_step();
      need_body();
      step->checks.push_back({FileCheck::Contents, rest, body});
    } else if (word == "expect-exists") {
      need_step();
      step->checks.push_back({FileCheck::Exists, rest, ""});
    } else if (word == "expect-absent") {
      need_step();
      step->checks.push_back({FileCheck::Absent, rest, ""});
    } else if (word == "skip-if-exists") {
      result.skip_if_exists.push_back(rest);
    } else {
      fail(i, "unknown directive '" + word + "'");
    }
  }
  if (result.steps.empty()) throw CaseError{"no 'run' step"};
  return result;
}

std::vector<std::string> split_lines(const std::string &text) {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // The mark makes a missing final line end show up as a difference: "a" and "a\n" would otherwise
  // give equal lists. Empty text gives no lines.
  if (!cur.empty()) lines.push_back(cur + "  <no line end>");
  return lines;
}

// Makes control characters readable in reports, such as byte 27 as \x1b. The loop uses unsigned
// char so that bytes from 128 up pass unchanged instead of counting as below 32.
std::string visible(const std::string &s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else if (c < 32 || c == 127) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else out += static_cast<char>(c);
  }
  return out;
}

// Empty when the stream matches; otherwise a description of the first difference.
std::string compare(const std::string &stream, const std::string &expected, const std::string &actual, bool regex) {
  auto want = split_lines(expected), got = split_lines(actual);
  bool same = true;
  size_t first = 0;
  if (!regex) {
    // Equality is decided on the raw bytes; the line lists serve to find the place to report.
    same = expected == actual;
    while (first < want.size() && first < got.size() && want[first] == got[first]) first++;
  } else {
    for (; first < want.size() && first < got.size(); first++)
      if (!full_match(got[first], want[first])) break;
    // Both sides must be used up, so extra or missing lines fail. The line end is tested
    // separately because a pattern such as .* would also match the mark that split_lines adds.
    same = first == want.size() && first == got.size() && (actual.empty() || actual.back() == '\n');
  }
  if (same) return "";
  std::ostringstream msg;
  msg << "  " << stream << " differs at line " << first + 1 << "\n";
  msg << "    expected: " << (first < want.size() ? visible(want[first]) : "<end>") << "\n";
  msg << "    actual:   " << (first < got.size() ? visible(got[first]) : "<end>") << "\n";
  msg << "  --- actual " << stream << " ---\n";
  for (auto &l : got) msg << "  | " << visible(l) << "\n";
  return msg.str();
}

// ok tells a file that could not be opened from an empty one, as both give an empty string.
std::string read_file(const std::string &path, bool &ok) {
  std::ifstream f(path, std::ios::binary);
  ok = static_cast<bool>(f);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

int run_case(const std::string &basic, const std::string &case_path) {
  std::string tmpl = (fs::temp_directory_path() / "cli-case-XXXXXX").string();
  // mkdtemp overwrites the six X characters in place, so it needs the writable buffer; tmpl then
  // holds the directory's real name.
  if (!mkdtemp(tmpl.data())) throw CaseError{"mkdtemp failed"};
  std::string dir = tmpl;
  std::map<std::string, std::string> vars = {{"dir", dir}, {"basic", basic}};
  // Every NAME.txt beside the case file is the text {NAME}, without its last line end.
  for (const auto &entry : fs::directory_iterator(fs::absolute(case_path).parent_path())) {
    if (entry.path().extension() != ".txt") continue;
    bool ok = false;
    std::string text = read_file(entry.path().string(), ok);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    vars[entry.path().stem().string()] = text;
  }
  std::ifstream in(case_path);
  if (!in) throw CaseError{"cannot open " + case_path};
  // Parsing finishes before the first process starts, so an error late in the file means that no
  // step runs.
  Case c = parse_case(in, vars);
  for (auto &p : c.skip_if_exists) {
    if (fs::exists(p)) {
      std::cout << "skipped: " << p << " exists on this machine\n";
      fs::remove_all(dir);
      return 77;
    }
  }
  int failures = 0;
  for (auto &step : c.steps) {
    // Missing parent directories are created for these files only; an existing file is replaced.
    for (auto &[name, text] : step.files_before) {
      fs::path p = fs::path(dir) / name;
      fs::create_directories(p.parent_path());
      std::ofstream f(p, std::ios::binary);
      f << text;
    }
    for (auto &name : step.basic_copies_before) {
      fs::path p = fs::path(dir) / name;
      fs::copy_file(basic, p, fs::copy_options::overwrite_existing);
      fs::permissions(p, fs::perms::owner_all, fs::perm_options::add);
    }
    // Comes after the files and copies, so that bytes can be added to the end of either, for
    // instance to a copied executable.
    for (auto &[name, bytes] : step.appends_before) {
      std::ofstream f(fs::path(dir) / name, std::ios::binary | std::ios::app);
      f << bytes;
    }
    // Must stay last in the setup, since writing to a file would renew its modification time.
    for (auto &[name, seconds] : step.mtimes_before) {
      utimbuf times{seconds, seconds};
      if (utime((fs::path(dir) / name).c_str(), &times) != 0) throw CaseError{"cannot set the time of " + name};
    }
    std::string exe = step.program.empty() ? basic : (fs::path(dir) / step.program).string();
    std::vector<std::string> argv = {step.argv0 ? *step.argv0 : exe};
    argv.insert(argv.end(), step.args.begin(), step.args.end());
    // A copy, so the default below is not stored in the step. A variable the case has unset still
    // counts as present in the map and therefore does not get the default.
    auto env_changes = step.env;
    // Never the machine's configuration: unless the case says otherwise, a file that does not exist.
    if (!env_changes.count("ZODIZIDURA")) env_changes["ZODIZIDURA"] = dir + "/.no-configuration";
    SubprocessResult o = subprocess_Run(exe, argv, dir, step.stdin_text, subprocess_Environment(env_changes));
    // Collects all the differences of the step instead of stopping at the first, and a failed step
    // does not keep the following ones from running.
    std::string report;
    if (o.timed_out) report += "  timed out\n";
    if (o.status != step.status)
      report += "  exit status " + std::to_string(o.status) + ", expected " + std::to_string(step.status) + "\n";
    report += compare("stdout", step.out, o.out, step.out_regex);
    report += compare("stderr", step.err, o.err, step.err_regex);
    for (auto &check : step.checks) {
      std::string path = (fs::path(dir) / check.name).string();
      bool ok = false;
      std::string text = read_file(path, ok);
      if (check.kind == FileCheck::Exists && !ok) report += "  file " + check.name + " was not created\n";
      if (check.kind == FileCheck::Absent && fs::exists(path)) report += "  file " + check.name + " exists\n";
      if (check.kind == FileCheck::Contents) {
        if (!ok) report += "  file " + check.name + " was not created\n";
        else report += compare("file " + check.name, check.contents, text, false);
      }
    }
    std::string shown;
    // Starts at 1 because the word basic is printed in place of argv[0], even when another program
    // was started.
    for (size_t k = 1; k < argv.size(); k++) shown += " " + argv[k];
    if (report.empty()) {
      std::cout << "ok    (line " << step.line << ") basic" << shown << "\n";
    } else {
      failures++;
      std::cout << "FAIL  (line " << step.line << ") basic" << shown << "\n" << report;
    }
  }
  fs::remove_all(dir);
  std::cout << (c.steps.size() - failures) << " passed, " << failures << " failed\n";
  return failures ? 1 : 0;
}

} // namespace

int main(int argc, char *argv[]) {
  bool invert = false;
  int first = 1;
  if (argc > 1 && std::strcmp(argv[1], "--expect-mismatch") == 0) {
    invert = true;
    first = 2;
  }
  if (argc - first != 2) {
    std::cerr << "usage: cli_runner [--expect-mismatch] BASIC CASE-FILE\n";
    return 2;
  }
  try {
    // Made absolute because the steps are given another directory, where a relative path would no
    // longer lead to the executable.
    std::string basic = fs::absolute(argv[first]).string();
    int r = run_case(basic, argv[first + 1]);
    // Only 0 and 1 are swapped; 77 for a skipped case passes through, and errors leave by the
    // handlers below, so a broken case cannot pass as a detected mismatch.
    if (invert && (r == 0 || r == 1)) {
      std::cout << (r ? "the mismatch was detected, as expected\n" : "no mismatch was detected\n");
      return r ? 0 : 1;
    }
    return r;
  } catch (const CaseError &e) {
    std::cerr << argv[first + 1] << ": " << e.message << "\n";
    // The second handler gives the same status for library exceptions, such as std::stoi on a
    // status that is not a number.
    return 2;
  } catch (const std::exception &e) {
    std::cerr << argv[first + 1] << ": " << e.what() << "\n";
    return 2;
  }
}
