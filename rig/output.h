// A command's outputs, all or nothing: each is written under a temporary
// name beside its final one, and all are renamed into place at the end,
// only when the whole command has succeeded. Otherwise every temporary goes,
// and the folders this run made with them.
#pragma once

#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "rig/error.h"

namespace rig {

class OutputSet {
 public:
  // `inputs`: the files the command reads; no output may be one of them.
  explicit OutputSet(std::vector<std::filesystem::path> inputs = {});
  ~OutputSet();
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;

  void addInput(const std::filesystem::path& file);
  // The temporary name to write `file` under. Throws Error when it is an
  // input, named twice, or a folder.
  std::filesystem::path file(const std::filesystem::path& file);
  // A folder for outputs, made when missing (and removed again on failure);
  // gives a temporary folder in it that the writers fill, whose files are
  // moved into `folder` at commit.
  std::filesystem::path folder(const std::filesystem::path& folder);

  // A writer's message with every temporary name put back to its final one.
  std::string finalNames(std::string message) const;
  // Runs `write`; an Error it throws comes out with the final names.
  template <class F>
  void writing(F&& write) const {
    try {
      write();
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& e) {
      throw Error(finalNames(e.what()));
    }
  }

  // Checks now a file a writer will put in a folder output, so that a name
  // in the way fails before the work rather than after it.
  void claim(const std::filesystem::path& file) const;

  // Renames everything into place; `beforeMove` runs first, when nothing
  // can fail any more but the renames (rig fly clears its earlier run there).
  void commit(const std::function<void()>& beforeMove = {});

 private:
  struct Pending {
    std::filesystem::path temp, target;
  };
  void check(const std::filesystem::path& target) const;
  void rollBack() noexcept;

  std::vector<std::filesystem::path> inputs_;   // resolved
  std::vector<Pending> files_;
  std::vector<Pending> folders_;                 // staging folder, final folder
  struct Made {
    std::filesystem::path folder, outermost;  // the outermost folder this run made for it
  };
  std::vector<Made> created_;
  bool done_ = false;
};

// The path as the system resolves it (links, "..", a missing tail kept).
std::filesystem::path resolved(const std::filesystem::path& file);

}  // namespace rig
