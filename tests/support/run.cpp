/*
 * Runs test programs as child processes and collects what they print and how they ended, and
 * provides scratch folders and whole-file reads and writes. start_program forks, and in the child
 * exec_program changes folder, forces dummy SDL drivers and executes the program. run_program
 * reads its output pipe to the end before waiting. TempDir makes a unique folder and removes it
 * with its contents when destroyed; ScratchCwd also makes it current and restores the previous
 * folder.
 */
#include "run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zortest {

pid_t start_program(const std::vector<std::string>& args, const std::string& cwd, int out,
                    int err) {
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        // Standard input always comes from /dev/null, and an out or err of -1 also sends that
        // stream there.
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(out >= 0 ? out : devnull, 1);
        dup2(err >= 0 ? err : devnull, 2);
        // Never returns: it exits with 126 when the folder cannot be entered and 127 when execv
        // fails.
        exec_program(args, cwd);
    }
    return pid;
}

void exec_program(const std::vector<std::string>& args, const std::string& cwd) {
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

int exit_status(int wait_status) {
    // A program killed by a signal reports 128 plus its number, so SIGKILL (9) gives 137.
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

RunResult run_program(const std::vector<std::string>& args, const std::string& cwd) {
    int fds[2];  // close-on-exec: the program keeps only its standard output
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    const pid_t pid = start_program(args, cwd, fds[1], -1);
    // The parent must drop its write end, or read would never see end of file and would block
    // forever.
    close(fds[1]);
    RunResult r;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        r.out.append(buf, size_t(n));
    close(fds[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    r.status = exit_status(st);
    return r;
}

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zortest-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so tmpl then names the folder it made.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

ScratchCwd::ScratchCwd() : old_(std::filesystem::current_path().string()) {
    std::filesystem::current_path(path());
}

ScratchCwd::~ScratchCwd() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
}

RunResult run_shell(const std::string& command) {
    // Standard error is merged into standard output because run_program captures only standard
    // output.
    return run_program({"/bin/sh", "-c", command + " 2>&1"});
}

bool write_file(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(f);
}

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    // A file that cannot be opened gives an empty string.
    s << f.rdbuf();
    return s.str();
}

std::vector<uint8_t> read_bytes(const std::string& path) {
    const std::string s = read_file(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}

}  // namespace zortest
