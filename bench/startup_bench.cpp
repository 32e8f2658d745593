// Start-up until the main window is shown and painted, against a minimal Qt
// Widgets program built the same way, both started as new processes in turn
// under the same platform plugin. Each probe writes one byte once its window
// is painted; the time is from the spawn until that byte arrives.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_support.h"

extern char** environ;

namespace {

using namespace bench;

double timeUntilShown(const char* program) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    char* argv[] = {const_cast<char*>(program), nullptr};
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    double elapsed = -1;
    char byte = 0;
    if (spawned == 0 && ::read(pipeEnds[0], &byte, 1) == 1) {
        elapsed = millisecondsSince(start);
    }
    ::close(pipeEnds[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return -1;
    }
    return elapsed;
}

void BM_StartupUntilShown(benchmark::State& state) {
    Samples ours;
    Samples minimal;
    for (auto _ : state) {
        const double a = timeUntilShown(GRAFELTO_PROBE);
        const double b = timeUntilShown(MINIMAL_PROBE);
        if (a < 0 || b < 0) {
            state.SkipWithError("a start-up probe did not show its window");
            return;
        }
        ours.add(a);
        minimal.add(b);
        state.SetIterationTime(a / 1000.0);
    }
    report(state, "ours_ms", ours);
    report(state, "minimal_ms", minimal);
}
BENCHMARK(BM_StartupUntilShown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

}  // namespace
