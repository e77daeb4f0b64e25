// The published CIFAR-100 binary layout (coarse label 0..19, fine label 0..99, then the
// red, green and blue planes) made into the layout the program reads, whose second byte is
// the fine label's position 0..4 within its coarse class: the conversion of cnn-data convert
// and of the page, a record at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Whether every second byte of the `records` whole records at `bytes` is 0..4.
bool second_bytes_small(const uint8_t* bytes, int64_t records);

// Checks the labels of record number `r` at `record`, coarse first, and sets its second
// byte to position_of_fine; throws std::runtime_error naming `source` and the record
// otherwise. A fine label of another coarse class gets a hint when `looks_converted()`
// says so (a file whose second bytes are all 0..4 was most likely converted already).
void convert_record(uint8_t* record, int64_t r, const std::string& source,
                    const std::function<bool()>& looks_converted);
