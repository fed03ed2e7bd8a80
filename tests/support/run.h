// Running the built programs from tests, and scratch folders.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zortest {

struct RunResult {
    int status = -1;  // exit status; 128 + signal when killed by one
    std::string out;  // standard output
};

// Runs `args` (args[0] is the program's path) in `cwd` (the current folder when empty)
// with SDL's dummy drivers, standard input closed and standard error discarded.
RunResult run_program(const std::vector<std::string>& args, const std::string& cwd = "");

// In a forked child: enters `cwd`, sets SDL's dummy drivers and runs `args`; never returns
// (status 126 when the folder is missing, 127 when the program does not start).
[[noreturn]] void exec_program(const std::vector<std::string>& args, const std::string& cwd);
// Starts `args` as run_program does without waiting for it: its standard output goes to
// descriptor `out` and its standard error to `err` (-1: discarded). Returns its process id.
pid_t start_program(const std::vector<std::string>& args, const std::string& cwd, int out, int err);
// The exit status of a wait status: 128 + signal for a process killed by one.
int exit_status(int wait_status);

// A fresh empty folder, removed with its contents when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// A fresh empty folder made the current one for the object's lifetime: tests that write
// files by relative names (screenshots, resource files) use it.
class ScratchCwd : public TempDir {
  public:
    ScratchCwd();
    ~ScratchCwd();

  private:
    std::string old_;
};

// Runs `command` through the shell with its standard error joined to standard output.
RunResult run_shell(const std::string& command);

// Writes `bytes` to `path`; false on failure.
bool write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
std::vector<uint8_t> read_bytes(const std::string& path);

}  // namespace zortest
