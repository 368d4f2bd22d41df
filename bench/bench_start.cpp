// Process start of an empty page: tessivane-host running it, beside a bare QApplication
// with a QJSEngine running the same file. Each iteration is one process, start to exit.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string programDir()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return ".";
    std::string text(path, size_t(n));
    return text.substr(0, text.rfind('/'));
}

// An empty page in a folder of its own, which is also the programs' configuration home.
std::string emptyPage()
{
    static const std::string page = [] {
        // The system's folder for temporary files (TMPDIR when set).
        std::string pattern = (std::filesystem::temp_directory_path() / "tessivane-bench-XXXXXX").string();
        char* folder = pattern.data();
        if (!mkdtemp(folder)) {
            std::perror("bench: mkdtemp");
            std::exit(2);
        }
        setenv("XDG_CONFIG_HOME", folder, 1);
        const std::string file = std::string(folder) + "/empty.js";
        if (FILE* f = std::fopen(file.c_str(), "w"))
            std::fclose(f);
        return file;
    }();
    return page;
}

bool runProgram(const std::string& program, const std::string& page)
{
    std::vector<std::string> args{program, page};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Their output is no part of the figure (and a failure shows in the status).
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void start(benchmark::State& state, const char* program)
{
    const std::string path = programDir() + "/" + program;
    const std::string page = emptyPage();
    for (auto _ : state) {
        if (!runProgram(path, page)) {
            state.SkipWithError((std::string(program) + " did not end with status 0").c_str());
            break;
        }
    }
}

BENCHMARK_CAPTURE(start, tessivane, "tessivane-host")->Name("start/tessivane")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(start, bare, "bench_bare_engine")->Name("start/bare")->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
