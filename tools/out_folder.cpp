/*
 * Checks, creates and names the folder that receives the pictures. The check creates no folder
 * itself, so make_out_folder has to run before the pictures are written.
 */
#include "tools/out_folder.h"

#include <stdexcept>

#include "io/atomic_file.h"

namespace fs = std::filesystem;

void check_out_folder(const fs::path& folder, const std::vector<std::string>& pictures,
                          const std::vector<fs::path>& inputs) {
  std::error_code error;
  if (fs::is_directory(folder, error)) {
    for (const std::string& picture : pictures) {
      for (const fs::path& input : inputs)
        if (!input.empty()) check_not_input(input, folder / picture);
      check_output_file(folder / picture);
    }
    return;
  }
  // Climbs to the nearest part that exists; a relative path with no such part ends up empty and
  // stands for the current folder.
  fs::path existing = folder;
  while (!existing.empty() && !fs::exists(existing, error)) existing = existing.parent_path();
  if (existing.empty()) existing = ".";
  if (!fs::is_directory(existing, error))
    throw std::runtime_error(folder.string() + ": " +
                             (existing == folder ? std::string("is a file, not a folder")
                                                 : existing.string() + " is a file, not a folder"));
  try {
    // Tests the first folder that would have to be made: for a/b/c with only a existing, that is
    // a/b.
    check_output_file(existing / folder.lexically_relative(existing).begin()->string());
  } catch (const std::runtime_error& failure) {
    throw std::runtime_error(folder.string() + ": cannot be made: " + failure.what());
  }
}

void make_out_folder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  // Tests the error rather than the returned bool, which is also false when the folder was already
  // there.
  if (error)
    throw std::runtime_error(folder.string() + ": cannot make the folder: " + error.message());
}

std::string listed_pictures(const fs::path& folder, const std::vector<std::string>& pictures) {
  std::string text;
  for (std::size_t k = 0; k < pictures.size(); ++k) {
    // Only the last of several names gets " and "; a single name gets no separator.
    if (k > 0) text += k + 1 == pictures.size() ? " and " : ", ";
    text += (folder / pictures[k]).string();
  }
  return text;
}
