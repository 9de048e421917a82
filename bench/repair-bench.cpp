// repair-bench: what a kill -9 costs a recording, and what its repair costs.
//
//   repair-bench [--minutes M] [--runs K] [--cold] [--dir D] [--keep] [--cut FILE]
//     Records M minutes (default 60: 90,000 frames of the virtual camera's
//     test pattern) with the recorder's own writer in a child process that
//     then dies by SIGKILL, as a recording does under kill -9 (or takes the
//     cut recording FILE, left unchanged, instead); then times
//     the check of the cut file, its repair (K runs on fresh copies, default
//     3; --cold drops the page cache before each, as root) and the check of
//     the repaired one.
//
//   repair-bench --kill-loss [--seconds 3,15,60] [--dir D] [--keep]
//     For each time T: records at 25 frames a second in a child process,
//     kills it with SIGKILL after T seconds, and prints the frames written,
//     the bytes that reached the file, the frames that decode from the cut
//     file and, after its repair, the frames its index and header give and
//     the frames that decode. OPENCV_FFMPEG_WRITER_OPTIONS, when set, reaches
//     the child as it is.
//
//   repair-bench --write FILE [--frames N] [--paced] [--kill]
//     The child: writes frames (N, or until killed), one line with the count
//     on stdout after each; --paced keeps 25 frames a second, --kill ends it
//     with SIGKILL after the last frame.
//
//   repair-bench --sizes [--gib 0.9,1.5,4.5] [--dir D] [--keep]
//     Files of any length without hours of encoding: records 250 frames
//     once, then lays out a cut recording of each size in GiB from copies
//     of their chunks, as the writer does (the first RIFF closed at 1 GiB,
//     then RIFF AVIX parts of 1 GiB, the last one's sizes unset and its
//     last frame half written), and times its repair: seconds per GiB and
//     the frames kept out of the whole ones written. Under 1 GiB the cut
//     is in the first RIFF, past 1 GiB in an AVIX part, past 4 GiB past
//     the 32-bit sizes.
//
// The files go to a temporary folder (or D), removed unless --keep.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>

#include "BenchTimes.h"
#include "platform/media/virtual/TestPattern.h"
#include "platform/recordings/AviProbe.h"
#include "platform/recordings/Repair.h"
#include "recorder/RecordingFile.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using namespace recordings;

constexpr int kFps = 25;

// ---- the child: the recorder's writer, frame after frame ----

int WriteFrames(const std::string& path, long long frames, bool paced, bool killAtEnd) {
  CRecordingFile file;
  file.m_strPath = path;
  file.m_pWriter = CreateVideoWriter(file);
  if (!file.m_pWriter) {
    std::fprintf(stderr, "repair-bench: cannot open a writer for %s\n", path.c_str());
    return 2;
  }
  cv::Mat frame(file.m_nHeight, file.m_nWidth, CV_8UC3);
  const auto start = Clock::now();
  for (long long i = 0; frames < 0 || i < frames; ++i) {
    media::DrawTestPattern(frame, uint32_t(i));
    file.m_pWriter->write(frame);
    // Only once write() has returned does the frame count as written.
    char line[32];
    const int n = std::snprintf(line, sizeof line, "%lld\n", i + 1);
    if (write(STDOUT_FILENO, line, size_t(n)) < 0) return 3;
    if (paced)
      std::this_thread::sleep_until(start + (i + 1) * std::chrono::milliseconds(1000 / kFps));
  }
  if (killAtEnd) raise(SIGKILL);
  return 0;
}

// ---- the parent ----

struct Child {
  pid_t pid = -1;
  int out = -1;  // its stdout
  std::string pending;
  long long written = 0;  // the last count it reported
};

Child Spawn(const std::vector<std::string>& args) {
  Child child;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return child;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  child.pid = fork();
  if (child.pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    execv("/proc/self/exe", argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  child.out = pipeFds[0];
  return child;
}

// Reads what the child reported, waiting up to `timeoutMs`; false at its end.
bool Drain(Child& child, int timeoutMs) {
  pollfd p{child.out, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return true;
  char buf[4096];
  const ssize_t n = read(child.out, buf, sizeof buf);
  if (n <= 0) return false;
  child.pending.append(buf, size_t(n));
  size_t nl;
  while ((nl = child.pending.find('\n')) != std::string::npos) {
    child.written = std::atoll(child.pending.substr(0, nl).c_str());
    child.pending.erase(0, nl + 1);
  }
  return true;
}

// Waits for the child's end; true when SIGKILL ended it.
bool Reap(Child& child) {
  while (Drain(child, -1)) {
  }
  close(child.out);
  int status = 0;
  waitpid(child.pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

long long FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? (long long)st.st_size : -1;
}

std::string MakeFolder(const std::string& dir) {
  if (!dir.empty()) {
    std::error_code ignored;
    fs::create_directories(dir, ignored);
    return dir;
  }
  std::string pattern = (fs::temp_directory_path() / "repair-bench-XXXXXX").string();
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

void Cleanup(const std::string& folder, bool keep, bool madeHere) {
  if (keep || !madeHere) {
    std::printf("files kept in %s\n", folder.c_str());
    return;
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

int KillLoss(const std::vector<int>& seconds, const std::string& folder) {
  const char* options = std::getenv("OPENCV_FFMPEG_WRITER_OPTIONS");
  std::printf("OPENCV_FFMPEG_WRITER_OPTIONS=%s\n", options ? options : "(unset)");
  std::printf("%7s %8s %10s %10s %14s %14s %14s %8s\n", "killed", "written", "on disk", "decodable",
              "repaired:hdr", "repaired:dec", "duration", "lost");
  for (const int t : seconds) {
    const std::string path = folder + "/kill-" + std::to_string(t) + "s.avi";
    Child child = Spawn({"repair-bench", "--write", path, "--paced"});
    if (child.pid < 0) return 1;
    const auto deadline = Clock::now() + std::chrono::seconds(t);
    while (Clock::now() < deadline) {
      const int left = int(bench::Ms(deadline - Clock::now())) + 1;
      if (!Drain(child, left)) break;
    }
    kill(child.pid, SIGKILL);
    Reap(child);

    const long long onDisk = FileSize(path);
    const ProbeResult before = ProbeRecording(path, true);
    const RepairResult repair = RepairRecording(path);
    const ProbeResult after = ProbeRecording(path, true);
    const long long kept = repair.code == RepairCode::kRepaired ? after.decodedFrames : 0;
    std::printf("%6ds %8lld %10lld %10lld %14lld %14lld %13.2fs %8lld  (%s%s%s)\n", t,
                child.written, onDisk, (long long)before.decodedFrames,
                (long long)after.headerFrames, (long long)after.decodedFrames,
                after.durationSeconds, child.written - kept, RepairCodeName(repair.code),
                repair.detail.empty() ? "" : ": ", repair.detail.c_str());
    std::fflush(stdout);
  }
  return 0;
}

int RepairTime(int minutes, int runs, bool cold, const std::string& folder,
               const std::string& given) {
  const long long frames = (long long)minutes * 60 * kFps;
  const std::string cut = given.empty() ? folder + "/cut.avi" : given;
  if (given.empty()) {
    std::printf("recording %lld frames (%d minutes) and killing the writer...\n", frames, minutes);
    std::fflush(stdout);
    const auto recordStart = Clock::now();
    Child child =
        Spawn({"repair-bench", "--write", cut, "--frames", std::to_string(frames), "--kill"});
    if (child.pid < 0) return 1;
    const bool killed = Reap(child);
    std::printf("written %lld frames in %.1f s, %s; %lld bytes reached the file\n", child.written,
                bench::Ms(Clock::now() - recordStart) / 1000, killed ? "killed" : "NOT killed",
                FileSize(cut));
  }

  auto t0 = Clock::now();
  const CheckResult check = CheckRecording(cut);
  const double checkMs = bench::Ms(Clock::now() - t0);
  std::printf("check of the cut file: %s (%s) in %.3f ms\n", StateName(check.state), check.reason,
              checkMs);

  std::vector<double> times;
  long long repairedFrames = 0;
  std::string repaired;
  for (int run = 0; run < runs; ++run) {
    repaired = folder + "/run" + std::to_string(run) + ".avi";
    std::error_code error;
    fs::copy_file(cut, repaired, fs::copy_options::overwrite_existing, error);
    if (error) {
      std::fprintf(stderr, "repair-bench: copy: %s\n", error.message().c_str());
      return 1;
    }
    if (cold) {
      sync();
      FILE* drop = std::fopen("/proc/sys/vm/drop_caches", "w");
      if (!drop || std::fputs("3\n", drop) < 0)
        std::fprintf(stderr, "repair-bench: cannot drop caches\n");
      if (drop) std::fclose(drop);
    }
    t0 = Clock::now();
    const RepairResult r = RepairRecording(repaired);
    times.push_back(bench::Ms(Clock::now() - t0));
    if (r.code != RepairCode::kRepaired) {
      std::fprintf(stderr, "repair-bench: repair: %s %s\n", RepairCodeName(r.code),
                   r.detail.c_str());
      return 1;
    }
    repairedFrames = r.frames;
    if (run + 1 < runs) fs::remove(repaired, error);
  }
  std::printf(
      "repair (%s cache, %d runs): min %.0f ms, median %.0f ms, max %.0f ms; %lld frames kept\n",
      cold ? "cold" : "warm", runs, bench::Percentile(times, 0), bench::Percentile(times, 0.5),
      bench::Percentile(times, 1), repairedFrames);

  t0 = Clock::now();
  const CheckResult after = CheckRecording(repaired);
  std::printf("check of the repaired file: %s in %.3f ms\n", StateName(after.state),
              bench::Ms(Clock::now() - t0));
  const ProbeResult probe = ProbeRecording(repaired, false);
  std::printf("repaired file: %lld frames in its header, %.2f s, indexed: %s, %lld packets\n",
              (long long)probe.headerFrames, probe.durationSeconds, probe.indexed ? "yes" : "no",
              (long long)probe.packets);
  return 0;
}

// ---- --sizes: cut recordings of any length laid out from real chunks ----

int WriteFramesQuietly(const std::string& path, int frames) {
  CRecordingFile file;
  file.m_strPath = path;
  file.m_pWriter = CreateVideoWriter(file);
  if (!file.m_pWriter) return 2;
  cv::Mat frame(file.m_nHeight, file.m_nWidth, CV_8UC3);
  for (int i = 0; i < frames; ++i) {
    media::DrawTestPattern(frame, uint32_t(i));
    file.m_pWriter->write(frame);
  }
  file.m_pWriter->release();
  return 0;
}

uint32_t Le32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
         uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

std::string Le32Bytes(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

struct Sample {
  std::string head;                 // RIFF header and hdrl, up to the movi list
  std::vector<std::string> chunks;  // each frame chunk, header and padding included
};

bool RecordSample(const std::string& path, Sample& sample) {
  if (WriteFramesQuietly(path, 250) != 0) return false;
  std::string b;
  {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) b.append(buf, n);
    std::fclose(f);
  }
  const size_t movi = b.find("movi");
  if (movi == std::string::npos || movi < 8) return false;
  const size_t list = movi - 8;
  const size_t end = list + 8 + Le32(b, list + 4);
  sample.head = b.substr(0, list);
  // The OpenDML super index points into the sample's own movi list: as the
  // writer first writes it, with no entry in use.
  for (size_t at = sample.head.find("indx");
       at != std::string::npos && at + 16 <= sample.head.size();
       at = sample.head.find("indx", at + 4))
    sample.head.replace(at + 12, 4, Le32Bytes(0));
  for (size_t at = list + 12; at + 8 <= end && at + 8 <= b.size();) {
    const uint32_t size = Le32(b, at + 4);
    const size_t whole = 8 + size + (size & 1);
    if (b.compare(at + 2, 2, "dc") == 0) sample.chunks.push_back(b.substr(at, whole));
    at += whole;
  }
  return !sample.chunks.empty();
}

// Writes a recording of about `bytes` cut in its last part; returns the
// whole frames in it, -1 on a write error.
long long LayOut(const std::string& path, const Sample& sample, uint64_t bytes) {
  constexpr uint64_t kPart = 1ull << 30;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return -1;
  std::string head = sample.head;
  uint64_t written = 0;
  long long frames = 0;
  size_t next = 0;
  bool first = true;
  bool ok = true;
  auto put = [&](const std::string& s) {
    ok = ok && std::fwrite(s.data(), 1, s.size(), f) == s.size();
    written += s.size();
  };
  while (written < bytes && ok) {
    // One RIFF: up to 1 GiB, or the rest when this is the last.
    const long partStart = long(written);
    const bool last = bytes - written <= kPart;
    if (first) {
      if (last) head.replace(4, 4, Le32Bytes(0xFFFFFFFF));
      put(head);
    } else {
      put(std::string("RIFF") + Le32Bytes(0xFFFFFFFF) + "AVIX");
    }
    const uint64_t moviAt = written;
    put(std::string("LIST") + Le32Bytes(0xFFFFFFFF) + "movi");
    const uint64_t partEnd = last ? bytes : uint64_t(partStart) + kPart;
    while (written + sample.chunks[next].size() <= partEnd && ok) {
      put(sample.chunks[next]);
      ++frames;
      next = (next + 1) % sample.chunks.size();
    }
    if (last) {
      // The frame the writer was in the middle of.
      const std::string& half = sample.chunks[next];
      put(half.substr(0, half.size() / 2));
      break;
    }
    // The part is closed: its sizes set.
    const uint64_t end = written;
    ok = ok && std::fseek(f, long(partStart + 4), SEEK_SET) == 0;
    const std::string riffSize = Le32Bytes(uint32_t(end - uint64_t(partStart) - 8));
    ok = ok && std::fwrite(riffSize.data(), 1, 4, f) == 4;
    ok = ok && std::fseek(f, long(moviAt + 4), SEEK_SET) == 0;
    const std::string moviSize = Le32Bytes(uint32_t(end - moviAt - 8));
    ok = ok && std::fwrite(moviSize.data(), 1, 4, f) == 4;
    ok = ok && std::fseek(f, long(end), SEEK_SET) == 0;
    first = false;
  }
  ok = std::fclose(f) == 0 && ok;
  return ok ? frames : -1;
}

int Sizes(const std::vector<double>& gib, const std::string& folder) {
  Sample sample;
  if (!RecordSample(folder + "/sample.avi", sample)) {
    std::fprintf(stderr, "repair-bench: cannot record the sample\n");
    return 1;
  }
  std::printf("%8s %-12s %12s %12s %10s %10s\n", "GiB", "cut in", "whole frames", "frames kept",
              "repair s", "s per GiB");
  for (const double g : gib) {
    const uint64_t bytes = uint64_t(g * double(1ull << 30));
    const std::string path = folder + "/cut.avi";
    const long long whole = LayOut(path, sample, bytes);
    if (whole < 0) {
      std::fprintf(stderr, "repair-bench: cannot write %s\n", path.c_str());
      return 1;
    }
    const char* where = bytes <= (1ull << 30)  ? "first RIFF"
                        : bytes > (4ull << 30) ? "past 4 GiB"
                                               : "AVIX part";
    const auto t0 = Clock::now();
    const RepairResult r = RepairRecording(path);
    const double seconds = bench::Ms(Clock::now() - t0) / 1000;
    std::printf("%8.2f %-12s %12lld %12lld %10.2f %10.2f%s%s\n", g, where, whole,
                (long long)r.frames, seconds, seconds / g,
                r.code == RepairCode::kRepaired ? "" : "  ",
                r.code == RepairCode::kRepaired ? "" : RepairCodeName(r.code));
    std::fflush(stdout);
    std::error_code error;
    fs::remove(path, error);
  }
  return 0;
}

std::vector<double> ParseList(const std::string& list) {
  std::vector<double> out;
  size_t start = 0;
  while (start <= list.size()) {
    const size_t comma = list.find(',', start);
    const std::string item =
        list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!item.empty()) out.push_back(std::atof(item.c_str()));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

std::vector<int> ParseSeconds(const std::string& list) {
  std::vector<int> out;
  size_t start = 0;
  while (start <= list.size()) {
    const size_t comma = list.find(',', start);
    const std::string item =
        list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!item.empty()) out.push_back(std::atoi(item.c_str()));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string writePath, dir, cut, seconds = "3,15,60", gib = "0.9,1.5,4.5";
  bool sizes = false;
  long long frames = -1;
  int minutes = 60, runs = 3;
  bool paced = false, killAtEnd = false, killLoss = false, keep = false, cold = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--write" && hasValue)
      writePath = argv[++i];
    else if (a == "--frames" && hasValue)
      frames = std::atoll(argv[++i]);
    else if (a == "--paced")
      paced = true;
    else if (a == "--kill")
      killAtEnd = true;
    else if (a == "--kill-loss")
      killLoss = true;
    else if (a == "--seconds" && hasValue)
      seconds = argv[++i];
    else if (a == "--minutes" && hasValue)
      minutes = std::atoi(argv[++i]);
    else if (a == "--runs" && hasValue)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--cold")
      cold = true;
    else if (a == "--dir" && hasValue)
      dir = argv[++i];
    else if (a == "--keep")
      keep = true;
    else if (a == "--sizes")
      sizes = true;
    else if (a == "--gib" && hasValue)
      gib = argv[++i];
    else if (a == "--cut" && hasValue)
      cut = argv[++i];
    else {
      std::fprintf(stderr,
                   "usage: repair-bench [--minutes M] [--runs K] [--cold] [--dir D] [--keep] "
                   "[--cut FILE]\n"
                   "       repair-bench --kill-loss [--seconds 3,15,60] [--dir D] [--keep]\n"
                   "       repair-bench --sizes [--gib 0.9,1.5,4.5] [--dir D] [--keep]\n"
                   "       repair-bench --write FILE [--frames N] [--paced] [--kill]\n");
      return 1;
    }
  }
  if (!writePath.empty()) return WriteFrames(writePath, frames, paced, killAtEnd);

  const std::string folder = MakeFolder(dir);
  if (folder.empty()) {
    std::fprintf(stderr, "repair-bench: cannot make a folder: %s\n", std::strerror(errno));
    return 1;
  }
  const int status = sizes      ? Sizes(ParseList(gib), folder)
                     : killLoss ? KillLoss(ParseSeconds(seconds), folder)
                                : RepairTime(minutes, runs, cold, folder, cut);
  Cleanup(folder, keep, dir.empty());
  return status;
}
