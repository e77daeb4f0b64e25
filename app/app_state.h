// The window's own state: the training progress, the last classification, the client
// area and the canvas shown in it. One instance lives for the whole process.
#pragma once

#include <cstdint>

#include "dataset/canvas.h"
#include "dataset/random_picture.h"

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

struct AppState {
  bool trained = false;       // all 21 networks have been trained
  int32_t trained_count = 0;  // networks trained so far
  int32_t coarse_result = -1;  // −1: no classification yet, or none chosen
  int32_t fine_result = -1;
  int32_t client_width = 0;  // from the last size message; the stretch target
  int32_t client_height = 0;
  Rect text_rect{0, 0, 1, 1};  // where the status text goes; also what commands invalidate
  int32_t bitmap_width = 0;    // 32 × 32 from window creation on
  int32_t bitmap_height = 0;
  Canvas canvas{};  // white from window creation on
  // The training record on the canvas, with its true class: what Tab last showed, until
  // Space clears it (record −1: none, whatever else the canvas holds).
  ShownPicture shown{};
};
