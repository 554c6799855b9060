// Runs every input against a rig executable and reports, per family, the
// inputs tried and the faults found: a crash or signal, a sanitizer report, a
// run past the time limit, a refusal that is not one "rig: " line, a value
// past its limit taken, a file left behind by a failed run, an input changed,
// more than 1 GB resident or 100 MB written, a message that misses its
// point, a recording that does not replay.
//
//   hardening_probe RIG MODULES [--time-limit S] [--jobs N] [--verbose]
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "probe.h"

namespace probe {
namespace {

namespace fs = std::filesystem;

// Runs the list of inputs as child processes of the given rig and turns each outcome into either
// silence or one fault text. probeAll works in batches: setUp lays out a folder, listing records
// it, start launches the rig there, then finish collects status and error output and judge
// compares them with a second listing. The order is fixed, since the first listing has to precede
// the launch and the second has to follow the end of the run. main only reads the options and
// passes on the exit status, 0 when no fault was found.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Past it a file is listed by its size and a digest of its bytes.
constexpr std::uintmax_t kListedWhole = 4u << 20;
// What a run may take without being asked for it by name.
constexpr long kMostResidentKb = 1L << 20;            // 1 GB
constexpr std::uintmax_t kMostWritten = 100u << 20;   // 100 MB

std::string digest(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::uint64_t h = 1469598103934665603ull;
  std::vector<char> buf(1 << 16);
  while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0)
    for (std::streamsize i = 0; i < in.gcount(); ++i) h = (h ^ static_cast<unsigned char>(buf[static_cast<std::size_t>(i)])) * 1099511628211ull;
  return std::to_string(fs::file_size(p)) + " bytes, digest " + std::to_string(h);
}

// Every entry of a folder with its bytes (folders and links marked).
std::map<std::string, std::string> listing(const fs::path& dir) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path rel = fs::relative(it->path(), dir);
    if (it->is_symlink()) out[rel.string()] = "link:" + fs::read_symlink(it->path()).string();
    else if (it->is_directory()) out[rel.string() + "/"] = "";
    else if (it->file_size(ec) > kListedWhole) out[rel.string()] = digest(it->path());
    else out[rel.string()] = slurp(it->path());
  }
  return out;
}

// The bytes of the files a run made or changed.
std::uintmax_t written(const fs::path& dir, const std::map<std::string, std::string>& before) {
  std::uintmax_t n = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_symlink() || !it->is_regular_file()) continue;
    const std::string rel = fs::relative(it->path(), dir).string();
    if (before.count(rel)) continue;
    n += it->file_size(ec);
  }
  return n;
}

void setUp(const fs::path& dir, const Input& in) {
  fs::create_directories(dir);
  for (const auto& [name, bytes] : in.files) {
    fs::create_directories((dir / name).parent_path());
    if (bytes == "/") fs::create_directories(dir / name);
    else std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  for (const auto& [name, target] : in.links) fs::create_symlink(target, dir / name);
  for (const auto& [name, size] : in.sized) {
    fs::create_directories((dir / name).parent_path());
    if (!fs::exists(dir / name)) std::ofstream(dir / name, std::ios::binary).flush();
    fs::resize_file(dir / name, size);  // sparse: no disk taken by the zeros
  }
}

struct Run {
  int status = 0;      // exit status; -signal; -1000: killed at the time limit
  double seconds = 0;
  long residentKb = 0;  // the largest resident set
  std::string err;
};

struct Running {
  pid_t pid = -1;
  std::chrono::steady_clock::time_point began;
  fs::path dir, errFile;
};

Running start(const std::string& rig, const fs::path& dir, const std::vector<std::string>& rigArgs) {
  Running r;
  r.dir = dir;
  r.errFile = dir.string() + ".stderr";
  std::vector<std::string> args{rig};
  args.insert(args.end(), rigArgs.begin(), rigArgs.end());
  r.began = std::chrono::steady_clock::now();
  r.pid = fork();
  if (r.pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int err = open(r.errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int nul = open("/dev/null", O_RDWR);
    dup2(nul, 0);
    dup2(nul, 1);
    dup2(err, 2);
    // The leak checker's list of the suppressions it used is no message of the rig's.
    const char* lsan = std::getenv("LSAN_OPTIONS");
    const std::string options = std::string(lsan && *lsan ? std::string(lsan) + ":" : "") + "print_suppressions=0";
    setenv("LSAN_OPTIONS", options.c_str(), 1);
    // rig live opens its window on no display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return r;
}

// Waits for it, killing it at the limit.
Run finish(Running& r, double limit) {
  Run out;
  int status = 0;
  struct rusage usage {};
  while (true) {
    const pid_t done = wait4(r.pid, &status, WNOHANG, &usage);
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - r.began).count();
    if (done == r.pid) break;
    if (out.seconds > limit) {
      kill(r.pid, SIGKILL);
      wait4(r.pid, &status, 0, &usage);
      out.residentKb = usage.ru_maxrss;
      out.status = -1000;
      out.err = slurp(r.errFile);
      fs::remove(r.errFile);
      return out;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  out.residentKb = usage.ru_maxrss;
  out.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? -WTERMSIG(status) : -999;
  out.err = slurp(r.errFile);
  fs::remove(r.errFile);
  return out;
}

std::size_t lineCount(const std::string& s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')); }

// Empty when the outcome is sound; else what is wrong with it.
// The rig's warnings: "PLACE: warning: ...", the place a file, a line or an option.
bool isWarning(const std::string& line) {
  const std::size_t at = line.find(": warning: ");
  return at != std::string::npos && at > 0;
}

std::string judge(const Input& in, const Run& r, const std::map<std::string, std::string>& before,
                  const std::map<std::string, std::string>& after, std::uintmax_t wrote, double limit) {
  if (r.residentKb > kMostResidentKb) return "took " + std::to_string(r.residentKb / 1024) + " MB resident";
  if (wrote > kMostWritten) return "wrote " + std::to_string(wrote >> 20) + " MB";
  if (r.status == -1000) return "still running after " + std::to_string(limit) + " s";
  if (r.status < 0) return "ended by signal " + std::to_string(-r.status);
  if (!in.mustSay.empty() && r.err.find(in.mustSay) == std::string::npos)
    return "does not say '" + in.mustSay + "': " + r.err.substr(0, 300);
  for (const char* mark : {"runtime error:", "Sanitizer", "==ERROR"})
    if (r.err.find(mark) != std::string::npos) return "sanitizer report";
  if (r.status == 0) {
    if (in.expect == Expect::refused) return "taken, though it must be refused";
    std::istringstream lines(r.err);
    for (std::string l; std::getline(lines, l);)
      if (!isWarning(l) && !l.starts_with("rig: ") && !l.starts_with("rig fly"))
        return "success with stray output: " + l;
    if (after.count("pwned")) return "a name ran as a command";
    for (const auto& [name, bytes] : before) {
      auto it = after.find(name);
      if (it == after.end() || it->second != bytes) return "input " + name + " changed or gone";
    }
    return {};
  }
  if (r.status > 2) return "exit status " + std::to_string(r.status);
  // Warnings may come first; the refusal itself is one line.
  std::string refusal;
  std::istringstream lines(r.err);
  for (std::string l; std::getline(lines, l);)
    if (!isWarning(l)) refusal += l + "\n";
  if (lineCount(refusal) != 1 || !refusal.starts_with("rig: ") || r.err.back() != '\n')
    return "refusal is not one 'rig: ' line: " + r.err.substr(0, 300);
  if (refusal.size() < 12) return "refusal says nothing: " + refusal;
  if (after != before) {
    for (const auto& [name, bytes] : after)
      if (!before.count(name)) return "left " + name + " behind";
    return "an input changed or went";
  }
  return {};
}

// The limit is in seconds for each input, and jobs is how many run side by side. jobs must be at
// least 1, because probeAll steps through the inputs by it.
struct Options {
  std::string rig, modules;
  double limit = 5;
  int jobs = 2;
  bool verbose = false;
};

struct Tally {
  int tried = 0, faults = 0;
  double slowest = 0;
};

int probeAll(const Options& o) {
  const std::vector<Input> inputs = allInputs({o.modules});
  const fs::path root = fs::temp_directory_path() / ("rig-probe-" + std::to_string(std::random_device{}()));
  std::map<std::string, Tally> tally;
  std::vector<std::string> faults;
  for (std::size_t first = 0; first < inputs.size(); first += static_cast<std::size_t>(o.jobs)) {
    const std::size_t end = std::min(inputs.size(), first + static_cast<std::size_t>(o.jobs));
    std::vector<Running> running;
    std::vector<std::map<std::string, std::string>> before;
    for (std::size_t i = first; i < end; ++i) {
      const fs::path dir = root / std::to_string(i);
      setUp(dir, inputs[i]);
      before.push_back(listing(dir));
      running.push_back(start(o.rig, dir, inputs[i].args));
    }
    for (std::size_t i = first; i < end; ++i) {
      Running& r = running[i - first];
      const Run run = finish(r, o.limit);
      std::string why =
          judge(inputs[i], run, before[i - first], listing(r.dir), written(r.dir, before[i - first]), o.limit);
      if (why.empty() && run.status == 0 && !inputs[i].replay.empty()) {
        Running again = start(o.rig, r.dir, inputs[i].replay);
        const Run replayed = finish(again, o.limit);
        if (replayed.status != 0) why = "does not replay: " + replayed.err.substr(0, 300);
      }
      Tally& t = tally[inputs[i].family];
      ++t.tried;
      t.slowest = std::max(t.slowest, run.seconds);
      if (!why.empty()) {
        ++t.faults;
        faults.push_back(inputs[i].family + " / " + inputs[i].label + ": " + why);
      }
      if (o.verbose)
        std::printf("%-8s %-40s exit %d %.2f s %s", inputs[i].family.c_str(), inputs[i].label.c_str(), run.status,
                    run.seconds, run.err.empty() ? "\n" : run.err.c_str());
      std::error_code ec;
      fs::remove_all(r.dir, ec);
    }
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  Tally all;
  for (const auto& [family, t] : tally) {
    std::printf("%-8s %4d inputs, %3d faults, slowest %.2f s\n", family.c_str(), t.tried, t.faults, t.slowest);
    all.tried += t.tried;
    all.faults += t.faults;
    all.slowest = std::max(all.slowest, t.slowest);
  }
  std::printf("%-8s %4d inputs, %3d faults, slowest %.2f s (limit %.1f s)\n", "all", all.tried, all.faults,
              all.slowest, o.limit);
  for (const std::string& f : faults) std::printf("fault: %s\n", f.c_str());
  return all.faults == 0 ? 0 : 1;
}

}  // namespace
}  // namespace probe

int main(int argc, char** argv) {
  probe::Options o;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option given last without its value falls through to the positional arguments and so ends
    // in the usage message.
    if (a == "--time-limit" && i + 1 < argc) o.limit = std::atof(argv[++i]);
    else if (a == "--jobs" && i + 1 < argc) o.jobs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--verbose") o.verbose = true;
    else positional.push_back(a);
  }
  // Written as a negation so that NaN is refused too; atof gives 0 for text that is no number,
  // which also ends here.
  if (positional.size() != 2 || !(o.limit > 0)) {
    std::fprintf(stderr, "usage: hardening_probe RIG MODULES [--time-limit S] [--jobs N] [--verbose]\n");
    return 2;
  }
  // Both paths are made absolute because each child changes into its own folder before it starts
  // the rig, and the module folder is written into the panel files.
  o.rig = std::filesystem::absolute(positional[0]).string();
  o.modules = std::filesystem::absolute(positional[1]).string();
  return probe::probeAll(o);
}
