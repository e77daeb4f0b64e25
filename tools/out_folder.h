// The folder that --out names, shared by the commands that draw pictures after training:
// checked before the long work, made when the pictures are written.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Fails unless each of `pictures` could be written into `folder` now without replacing one
// of `inputs` (empty paths are skipped): the folder must exist, or its nearest existing part
// be a folder that takes new files, as the folder is made when the pictures are written.
void check_out_folder(const std::filesystem::path& folder,
                          const std::vector<std::string>& pictures,
                          const std::vector<std::filesystem::path>& inputs);

// Makes the folder with any folders missing above it; fails naming it.
void make_out_folder(const std::filesystem::path& folder);

// "DIR/a.png, DIR/b.png and DIR/c.png", for the note of what was written.
std::string listed_pictures(const std::filesystem::path& folder,
                            const std::vector<std::string>& pictures);
