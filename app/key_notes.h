// What the keys did, in words for standard error: the window's status line stays as it is,
// so these say what it cannot (which record Tab showed and its true class, what Enter's
// networks answered besides their first choice).
#pragma once

#include <filesystem>
#include <string>

#include "classifier/bank.h"
#include "classifier/classify.h"
#include "dataset/random_picture.h"

// One line, once training is done: which key does what.
std::string key_hint();

// The record Tab put on the canvas (numbered from 0 in `file`) and its true class.
std::string tab_note(const ShownPicture& shown, const std::filesystem::path& file);

// The three highest coarse outputs, then the three highest outputs of the fine network of
// the chosen coarse class, each as a percentage; after classify_two_stage on `bank`, whose
// networks still hold the outputs of that run.
std::string enter_note(const NetworkBank& bank, const ClassResult& result);
