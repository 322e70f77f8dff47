// The sleep switch on Linux, with pmset's command line:
//   tolm-sleep-tool -a disablesleep 1|0   mask or unmask the sleep targets until the next boot
//   tolm-sleep-tool -g                    print "SleepDisabled 1" or "SleepDisabled 0"
//   tolm-sleep-tool sleepnow              suspend now
// It runs systemctl, found on its PATH (the daemon gives it the system folders alone), with a fixed
// argument list and environment, never through a shell.

#include <array>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* systemctl = "systemctl";
constexpr std::array<const char*, 5> sleepTargets{"sleep.target", "suspend.target", "hibernate.target",
                                                  "hybrid-sleep.target", "suspend-then-hibernate.target"};

// Runs systemctl with the arguments; returns its exit status (or -1) and, when asked, its standard output.
int run(std::vector<std::string> arguments, std::string* output = nullptr) {
    int pipeEnds[2] = {-1, -1};
    if (output != nullptr && ::pipe(pipeEnds) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", 0, 0);
    if (output != nullptr) {
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", 1, 0);
    }
    arguments.insert(arguments.begin(), systemctl);
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    char pathVariable[] = "PATH=/usr/bin:/bin:/usr/sbin:/sbin";
    char* environment[] = {pathVariable, nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, systemctl, &actions, nullptr, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    if (output != nullptr) {
        ::close(pipeEnds[1]);
        if (spawned == 0) {
            char buffer[512];
            ssize_t count = 0;
            while ((count = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0 && output->size() < 4096) {
                output->append(buffer, static_cast<size_t>(count));
            }
        }
        ::close(pipeEnds[0]);
    }
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int usage() {
    std::fprintf(stderr, "usage: tolm-sleep-tool -a disablesleep 1|0 | -g | sleepnow\n");
    return 64;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 3 && arguments[0] == "-a" && arguments[1] == "disablesleep" &&
        (arguments[2] == "1" || arguments[2] == "0")) {
        std::vector<std::string> command{arguments[2] == "1" ? "mask" : "unmask", "--runtime", "--quiet"};
        command.insert(command.end(), sleepTargets.begin(), sleepTargets.end());
        return run(command) == 0 ? 0 : 1;
    }
    if (arguments.size() == 1 && arguments[0] == "-g") {
        std::string state;
        run({"is-enabled", "suspend.target"}, &state);
        while (!state.empty() && (state.back() == '\n' || state.back() == ' ')) {
            state.pop_back();
        }
        if (state.empty()) {
            return 1;
        }
        const bool masked = state == "masked" || state == "masked-runtime";
        std::printf("System-wide power settings:\n SleepDisabled\t\t%d\n", masked ? 1 : 0);
        return 0;
    }
    if (arguments.size() == 1 && arguments[0] == "sleepnow") {
        return run({"suspend"}) == 0 ? 0 : 1;
    }
    return usage();
}
