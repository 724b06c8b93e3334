// Runs a program as a child process with a given working directory, environment and standard
// input, and collects its standard output, standard error and exit status (test tools only).
#ifndef ORVELA_TESTS_SUBPROCESS_H
#define ORVELA_TESTS_SUBPROCESS_H

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

extern char **environ;

struct SubprocessResult {
  int status = -1; // exit status, or 128 + signal number
  std::string out, err;
  bool timed_out = false;
};

// The current process's environment with [changes] applied (none removes a variable).
inline std::map<std::string, std::string>
subprocess_Environment(const std::map<std::string, std::optional<std::string>> &changes) {
  std::map<std::string, std::string> env;
  for (char **e = environ; *e; e++) {
    std::string kv = *e;
    size_t eq = kv.find('=');
    if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (const auto &[k, v] : changes) {
    if (v) env[k] = *v;
    else env.erase(k);
  }
  return env;
}

// Starts [exe] with [argv] (argv[0] included) in [dir]. Standard input comes from a temporary
// file holding [stdin_text], kept out of [dir] (which may be the source tree). A child still running after [timeout_seconds] is killed.
inline SubprocessResult subprocess_Run(const std::string &exe, const std::vector<std::string> &argv,
                                       const std::string &dir, const std::string &stdin_text,
                                       const std::map<std::string, std::string> &env, int timeout_seconds = 30) {
  std::vector<std::string> env_strings, argv_copy = argv;
  for (const auto &[k, v] : env) env_strings.push_back(k + "=" + v);
  std::vector<char *> envp, args;
  for (auto &s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  for (auto &s : argv_copy) args.push_back(s.data());
  args.push_back(nullptr);

  const char *tmp = std::getenv("TMPDIR");
  std::string stdin_path = std::string(tmp && *tmp ? tmp : "/tmp") + "/.stdin-XXXXXX";
  int in = mkstemp(stdin_path.data());
  if (in < 0) throw std::runtime_error("cannot create the standard input file " + stdin_path);
  {
    std::ofstream f(stdin_path, std::ios::binary);
    f << stdin_text;
  }
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) || pipe(err_pipe)) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    lseek(in, 0, SEEK_SET);
    dup2(in, 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    close(in);
    close(out_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[0]);
    close(err_pipe[1]);
    execve(exe.c_str(), args.data(), envp.data());
    _exit(127);
  }
  close(in);
  close(out_pipe[1]);
  close(err_pipe[1]);
  SubprocessResult r;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string *sinks[2] = {&r.out, &r.err};
  int open_count = 2;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  while (open_count > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      r.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    int n = poll(fds, 2, static_cast<int>(left.count()));
    if (n < 0 && errno == EINTR) continue;
    for (int k = 0; k < 2; k++) {
      if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      ssize_t got = read(fds[k].fd, buf, sizeof buf);
      if (got > 0) {
        sinks[k]->append(buf, static_cast<size_t>(got));
      } else {
        close(fds[k].fd);
        fds[k].fd = -1;
        open_count--;
      }
    }
  }
  for (auto &f : fds)
    if (f.fd >= 0) close(f.fd);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  unlink(stdin_path.c_str());
  if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
  else if (WIFSIGNALED(wstatus)) r.status = 128 + WTERMSIG(wstatus);
  return r;
}

#endif
