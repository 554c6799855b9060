/*
 * Collects a command's output files under temporary names and renames them into place in commit.
 * file() and folder() check a target, record it and hand back the place to write to; commit checks
 * the staged files, runs the caller's hook and then does the renames. Until commit sets done_, the
 * destructor removes the recorded temporaries, so an exception anywhere in the command cleans up
 * by itself. Inputs have to be added before the outputs they are to be compared with.
 */
#include "rig/output.h"

#include <algorithm>
#include <system_error>

#include "rig/panel.h"

namespace rig {
namespace fs = std::filesystem;

namespace {

// Beside the final name: the same folder, so that the rename is one step.
constexpr const char* kTempSuffix = ".partial";
constexpr const char* kStagingName = ".rig-partial";

// Two spellings of one path agree once resolved; fs::equivalent also catches a second hard link to
// the same file. When it reports an error, the two count as different.
bool sameFile(const fs::path& a, const fs::path& resolvedB) {
  std::error_code ec;
  if (resolved(a) == resolvedB) return true;
  return fs::equivalent(a, resolvedB, ec) && !ec;
}

}  // namespace

fs::path resolved(const fs::path& file) {
  std::error_code ec;
  // Follows links in the part that exists and keeps the rest as written, so it works for outputs
  // not made yet. On an error the path is only made absolute and tidied as text.
  fs::path p = fs::weakly_canonical(file, ec);
  if (ec) p = fs::absolute(file, ec).lexically_normal();
  return p;
}

OutputSet::OutputSet(std::vector<fs::path> inputs) {
  for (const fs::path& in : inputs) addInput(in);
}

OutputSet::~OutputSet() {
  if (!done_) rollBack();
}

void OutputSet::addInput(const fs::path& file) {
  if (!file.empty()) inputs_.push_back(resolved(file));
}

void OutputSet::check(const fs::path& target) const {
  const fs::path r = resolved(target);
  for (const fs::path& in : inputs_)
    if (sameFile(target, in)) throw Error(target.string() + ": is one of this run's inputs; name another output");
  for (const Pending& p : files_)
    if (resolved(p.target) == r) throw Error(target.string() + ": named twice as an output of this run");
  std::error_code ec;
  if (fs::is_directory(target, ec)) throw Error(target.string() + ": is a folder; the output is a file");
}

// Records nothing: the file itself is written in a staging folder and picked up from there by
// commit.
void OutputSet::claim(const fs::path& target) const { check(target); }

fs::path OutputSet::file(const fs::path& target) {
  check(target);
  fs::path temp = target;
  temp += kTempSuffix;
  // Recorded before anything is written, so that a half-written "out.png.partial" is removed too.
  files_.push_back({temp, target});
  return temp;
}

fs::path OutputSet::folder(const fs::path& target) {
  std::error_code ec;
  if (fs::exists(target, ec) && !fs::is_directory(target, ec))
    throw Error(target.string() + ": cannot be made a folder (a file of that name is in the way)");
  // The outermost missing folder is where removal starts.
  fs::path missing;
  // Has to run before create_directories, after which nothing is missing. With /a present and
  // /a/b/c wanted, missing goes from /a/b/c to /a/b and stays there.
  for (fs::path p = fs::absolute(target, ec).lexically_normal(); !p.empty() && !fs::exists(p, ec);
       p = p.parent_path()) {
    missing = p;
    // The root is its own parent; without this the loop would not end.
    if (p == p.parent_path()) break;
  }
  fs::create_directories(target, ec);
  if (ec || !fs::is_directory(target)) {
    const std::string why = ec ? ec.message() : std::string("a file of that name is in the way");
    throw Error(target.string() + ": cannot be made a folder (" + why + ")");
  }
  // Noted before the staging folder is made, so that a failure there still undoes these folders.
  if (!missing.empty()) created_.push_back({resolved(target), missing});
  const fs::path staging = target / kStagingName;
  fs::remove_all(staging, ec);  // a run killed before it could clear up
  if (!fs::create_directory(staging, ec) || ec)
    throw Error(staging.string() + ": cannot be made (" + (ec ? ec.message() : std::string("it exists")) + ")");
  folders_.push_back({staging, target});
  return staging;
}

std::string OutputSet::finalNames(std::string message) const {
  const auto put = [&](const fs::path& from, const fs::path& to) {
    const std::string f = from.string(), t = to.string();
    // The search goes on after the inserted text, so a replacement is not scanned again.
    // "d/.rig-partial/x.png" becomes "d/x.png".
    for (std::size_t at = message.find(f); at != std::string::npos; at = message.find(f, at + t.size()))
      message.replace(at, f.size(), t);
  };
  for (const Pending& p : files_) put(p.temp, p.target);
  for (const Pending& p : folders_) put(p.temp, p.target);
  return message;
}

void OutputSet::commit(const std::function<void()>& beforeMove) {
  // A staged file is checked as the output it becomes.
  std::vector<Pending> moves = files_;
  for (const Pending& f : folders_) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(f.temp, ec)) {
      const fs::path target = f.target / e.path().filename();
      for (const fs::path& in : inputs_)
        if (sameFile(target, in)) throw Error(target.string() + ": is one of this run's inputs; name another output");
      std::error_code dirEc;
      if (fs::is_directory(target, dirEc)) throw Error(target.string() + ": is a folder; the output is a file");
      moves.push_back({e.path(), target});
    }
    // A folder that cannot be opened gives an empty iteration, so the error shows up only here.
    if (ec) throw Error(f.temp.string() + ": cannot be read (" + ec.message() + ")");
  }
  // Comes after all the checks, because what the hook does is not undone if something fails later.
  if (beforeMove) beforeMove();
  std::vector<fs::path> moved;
  for (const Pending& m : moves) {
    std::error_code ec;
    fs::rename(m.temp, m.target, ec);
    if (ec) {
      for (const fs::path& p : moved) fs::remove(p, ec);
      throw Error(m.target.string() + ": cannot be written (" + ec.message() + ")");
    }
    moved.push_back(m.target);
  }
  // From here the destructor leaves everything alone; a staging folder that cannot be removed does
  // not undo the outputs.
  done_ = true;
  for (const Pending& f : folders_) {
    std::error_code ec;
    fs::remove_all(f.temp, ec);
  }
}

void OutputSet::rollBack() noexcept {
  std::error_code ec;
  for (const Pending& f : files_) fs::remove(f.temp, ec);
  for (const Pending& f : folders_) fs::remove_all(f.temp, ec);
  // Only the folders this run made, innermost first, and each only when
  // nothing else came into it.
  for (const Made& m : created_)
    for (fs::path p = m.folder; !p.empty(); p = p.parent_path()) {
      fs::remove(p, ec);
      if (p == m.outermost || p == p.parent_path()) break;
    }
}

}  // namespace rig
