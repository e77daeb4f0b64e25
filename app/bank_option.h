// --bank FILE: start from a saved bank instead of training, or train and save one.
#pragma once

#include <filesystem>

#include "app/handler.h"

// When `bank_file` exists: reads and checks it whole and checks that it was trained on
// app.file (same length and SHA-256); app.train then installs it, generator state
// included, instead of training. Otherwise: checks that `bank_file` can be written and that
// app.file is a regular file; app.train then reads app.file once, trains on those bytes as
// before and writes the bank named after them, or sets app.failure when it cannot write it.
// Throws std::runtime_error, naming the files and the reason, before anything starts.
// app.file is never opened when it is not a regular file (a FIFO would wait for a writer).
void prepare_bank_option(App& app, const std::filesystem::path& bank_file);
