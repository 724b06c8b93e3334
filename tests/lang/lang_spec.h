// Expectations written inside a BASIC test program as comment lines of their own, read by the
// program test runner (see README.md beside this file).
#ifndef ORVELA_TESTS_LANG_SPEC_H
#define ORVELA_TESTS_LANG_SPEC_H

#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// One expected line of standard error: exact text, or the start of an error report.
struct LangStderrLine {
  bool report = false; // a report line "<file>(<line>): error &H<code>:" followed by any message
  std::string text;    // exact line, or the report's prefix
  long line = 0;       // reports: 0 for an error of the run, reported with an empty file name
  unsigned code = 0;
};

struct LangCase {
  std::string expected_stdout;
  std::vector<LangStderrLine> expected_stderr;
  std::optional<int> status; // none: 0, or the code of an expected run-time error
  std::vector<std::string> args;
  std::vector<std::string> flags; // interpreter options given before the program file
  std::string stdin_text;
  std::optional<std::string> skip;
  bool roundtrip = true; // also build with -o and run the binary with -b

  int expected_status() const {
    if (status) return *status;
    for (const auto &e : expected_stderr)
      if (e.report && e.line == 0) return static_cast<int>(e.code > 255 ? 255 : e.code);
    return 0;
  }
  // Programs with build errors produce no binary program to run again.
  bool has_build_errors() const {
    for (const auto &e : expected_stderr)
      if (e.report && e.line > 0) return true;
    return false;
  }
};

struct LangSpecError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline std::vector<std::string> lang_SplitWords(const std::string &text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Reads the markers of [source]. [file_name] is the name the interpreter is given, which its
// reports of build errors carry.
inline LangCase lang_ParseCase(const std::string &source, const std::string &file_name) {
  static const std::regex marker(R"(^[ \t]*'[ \t]?(.*?)\r?$)");
  static const std::regex error_marker(R"(expect (runtime )?error &[Hh]([0-9A-Fa-f]+)(?: line ([0-9]+))?)");
  LangCase c;
  std::istringstream in(source);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    number++;
    std::smatch m;
    if (!std::regex_match(line, m, marker)) continue;
    std::string body = m[1];
    auto value_after = [&](const std::string &key) -> std::optional<std::string> {
      if (body.rfind(key, 0) != 0) return std::nullopt;
      std::string v = body.substr(key.size());
      if (!v.empty() && v[0] == ' ') v.erase(0, 1);
      return v;
    };
    auto fail = [&](const std::string &what) {
      throw LangSpecError(file_name + ":" + std::to_string(number) + ": " + what);
    };
    if (auto v = value_after("expect:")) {
      c.expected_stdout += *v + "\n";
    } else if (auto v = value_after("expect-part:")) {
      c.expected_stdout += *v;
    } else if (auto v = value_after("expect stderr:")) {
      c.expected_stderr.push_back({false, *v, 0, 0});
    } else if (std::smatch e; std::regex_match(body, e, error_marker)) {
      LangStderrLine s;
      s.report = true;
      s.code = static_cast<unsigned>(std::stoul(e[2].str(), nullptr, 16));
      s.line = e[3].matched ? std::stol(e[3].str()) : 0;
      if (e[1].matched && s.line != 0) fail("a runtime error is reported without a line");
      std::ostringstream prefix;
      prefix << (s.line ? file_name : "") << "(" << s.line << "): error &H" << std::hex << s.code << ":";
      s.text = prefix.str();
      c.expected_stderr.push_back(s);
    } else if (auto v = value_after("status:")) {
      try {
        c.status = std::stoi(*v);
      } catch (const std::exception &) {
        fail("status needs a number");
      }
    } else if (auto v = value_after("args:")) {
      c.args = lang_SplitWords(*v);
    } else if (auto v = value_after("flags:")) {
      c.flags = lang_SplitWords(*v);
    } else if (auto v = value_after("stdin:")) {
      c.stdin_text += *v + "\n";
    } else if (auto v = value_after("skip:")) {
      c.skip = *v;
    } else if (body == "no-roundtrip") {
      c.roundtrip = false;
    } else if (body.rfind("expect", 0) == 0) {
      fail("unknown expectation: " + body); // a misspelt marker would silently test nothing
    }
  }
  return c;
}

// Empty when [actual] standard error matches; otherwise what differs.
inline std::string lang_CompareStderr(const std::vector<LangStderrLine> &want, const std::string &actual) {
  std::vector<std::string> got;
  std::istringstream in(actual);
  for (std::string l; std::getline(in, l);) got.push_back(l);
  if (!actual.empty() && actual.back() != '\n') return "standard error does not end with a line feed";
  for (size_t i = 0; i < want.size() || i < got.size(); i++) {
    std::string expected = i < want.size() ? want[i].text : "<end>";
    std::string seen = i < got.size() ? got[i] : "<end>";
    bool ok = i < want.size() && i < got.size() &&
              (want[i].report ? seen.rfind(expected, 0) == 0 : seen == expected);
    if (!ok)
      return "stderr line " + std::to_string(i + 1) + ": expected " + (i < want.size() && want[i].report ? "a line starting " : "") +
             "'" + expected + "', got '" + seen + "'";
  }
  return "";
}

#endif
