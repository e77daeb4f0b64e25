// The checks of a training file's records that the commands share, with their messages.
#pragma once

#include <cstdint>
#include <string>

// "NAME: record R (at byte B): ", the start of a message about one record.
std::string record_at(const std::string& name, int64_t record);

// Fails, naming the file, unless `length` bytes are one or more whole records.
void check_whole_records(int64_t length, const std::string& name);
