// A host program scanning a long job: 100 sheets of colour from the built-in emulated scanner, in
// a fresh system root (at 300 dpi; the TWAIN host through quenta).
// Its pages go to disk as they arrive, so its peak resident memory must not grow with the job:
// the benchmark reads the child's peak resident set (getrusage of the finished child) and
// compares it with the bytes of one page file.
//   wiahost_peak_pages, twain_job_peak_pages: peak resident memory of the job / bytes of one page
//   (goal: at most 2.5).
// HOST_PATH, HOST_NAME and RATIO_NAME name the program and the ratio; HOST_TWAIN picks its options.
// It also prints the pages per minute. Each page file is removed as soon as its line says it is
// whole, so the job needs the disk room of one page only.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// Both hosts scan at 300 dpi; the TWAIN host has the source write TIFF files.
#ifdef HOST_TWAIN
#define HOST_ARGS "--xfer", "file", "--format", "tiff", "--resolution", "300",
#else
#define HOST_ARGS "--resolution", "300",
#endif

constexpr int kSheets = 100;

namespace {

struct Job {
  bool ok = false;
  int pages = 0;
  uint64_t pageBytes = 0;  // of the first page
  double peak = 0;         // bytes
  double seconds = 0;
  std::string summary;
};

// Runs wiahost for `sheets` colour sheets at 300 dpi in a fresh system root of its own.
Job RunJob(int sheets) {
  Job job;
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("pelmo_bench_" HOST_NAME "_" + std::to_string(getpid()));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  const std::filesystem::path out = root / "scans";
  const std::string count = std::to_string(sheets);

  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return job;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) return job;
  if (pid == 0) {
    ::dup2(pipeFds[1], 1);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    ::setenv("PELMO_SYSTEM_ROOT", root.c_str(), 1);
    ::execl(HOST_PATH, HOST_PATH, "--out", out.c_str(), "--type", "colour", HOST_ARGS "--sheets", count.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  FILE* lines = ::fdopen(pipeFds[0], "r");
  char buffer[1024];
  while (lines && std::fgets(buffer, sizeof buffer, lines)) {
    std::string line(buffer);
    const size_t arrow = line.find(" -> ");
    if (line.rfind("page ", 0) == 0 && arrow != std::string::npos) {
      const std::filesystem::path file = line.substr(arrow + 4, line.size() - arrow - 5);
      std::error_code ec;
      const uint64_t size = std::filesystem::file_size(file, ec);
      if (!ec && job.pageBytes == 0) job.pageBytes = size;
      std::filesystem::remove(file, ec);
      ++job.pages;
    } else if (line.find(" pages, ") != std::string::npos) {
      job.summary = line;
    }
  }
  if (lines) std::fclose(lines);
  int status = 0;
  rusage usage{};
  const bool waited = ::wait4(pid, &status, 0, &usage) == pid;
  job.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::filesystem::remove_all(root);
  job.peak = static_cast<double>(usage.ru_maxrss) * 1024.0;  // kilobytes on Linux
  job.ok = waited && WIFEXITED(status) && WEXITSTATUS(status) == 0 && job.pages == sheets && job.pageBytes != 0;
  if (!job.ok)
    std::fprintf(stderr, HOST_NAME " failed: exit %d, %d of %d pages\n",
                 waited && WIFEXITED(status) ? WEXITSTATUS(status) : -1, job.pages, sheets);
  return job;
}

}  // namespace

int main() {
  // A short job first: the long one must not need more.
  const Job shortJob = RunJob(5);
  const Job job = RunJob(kSheets);
  if (!shortJob.ok || !job.ok) return 1;
  std::printf(HOST_NAME ": %d colour pages, %llu bytes each, in %.1f s\n", job.pages,
              static_cast<unsigned long long>(job.pageBytes), job.seconds);
  std::printf("%s", job.summary.c_str());
  std::printf("peak resident memory: %.1f MB for %d pages, %.1f MB for %d pages; one page %.1f MB\n",
              shortJob.peak / 1048576.0, shortJob.pages, job.peak / 1048576.0, job.pages,
              static_cast<double>(job.pageBytes) / 1048576.0);
  std::printf("pages per minute %.1f\n", job.pages * 60.0 / job.seconds);
  std::printf("ratio " RATIO_NAME " %.3f\n", job.peak / static_cast<double>(job.pageBytes));
  return 0;
}
