// --bank FILE: start from a saved bank instead of training, or train and save one.
#pragma once

#include <filesystem>

#include "app/handler.h"

// When `bank_file` exists: reads and checks it whole and checks that it was trained on
// app.file (same length and SHA-256); app.train then installs it, generator state
// included, instead of training. Otherwise: checks that `bank_file` can be written;
// app.train then trains as before and writes it, or sets app.failure when it cannot. Throws
// std::runtime_error, naming the files and the reason, before anything starts.
void prepare_bank_option(App& app, const std::filesystem::path& bank_file);
