/*
 * Translates between the published fine labels and the pair (coarse class, position) that a
 * training file holds, and gives names to both. One table serves both directions: published_label
 * indexes it, while coarse_of_fine and position_of_fine search it. FINE_LABELS_OF_COARSE,
 * COARSE_NAMES and LABEL_TABLE share their row order, and the first and last their column order
 * too, so a change of order in one must be made in the others.
 */
#include "dataset/labels.h"

// The column is what convert_record writes into a record, so reordering a row changes the meaning
// of files already converted. Label 72 is in row 0, column 3: coarse class 0, position 3, "seal"
// in LABEL_TABLE.
const int32_t FINE_LABELS_OF_COARSE[COARSE_CLASSES][FINE_PER_COARSE] = {
    {4, 30, 55, 72, 95},  {1, 32, 67, 73, 91},  {54, 62, 70, 82, 92}, {9, 10, 16, 28, 61},
    {0, 51, 53, 57, 83},  {22, 39, 40, 86, 87}, {5, 20, 25, 84, 94},  {6, 7, 14, 18, 24},
    {3, 42, 43, 88, 97},  {12, 17, 37, 68, 76}, {23, 33, 49, 60, 71}, {15, 19, 21, 31, 38},
    {34, 63, 64, 66, 75}, {26, 45, 77, 79, 99}, {2, 11, 35, 46, 98},  {27, 29, 44, 78, 93},
    {36, 50, 65, 74, 80}, {47, 52, 56, 59, 96}, {8, 13, 48, 58, 90},  {41, 69, 81, 85, 89},
};

// Row of the table that holds `fine`; every label 0..99 is in exactly one row.
int32_t coarse_of_fine(int32_t fine) {
  for (int32_t c = 0; c < COARSE_CLASSES; ++c)
    for (int32_t f = 0; f < FINE_PER_COARSE; ++f)
      if (FINE_LABELS_OF_COARSE[c][f] == fine) return c;
  // Reached only for a number outside 0..99.
  return -1;
}

// Column of the table that holds `fine`.
int32_t position_of_fine(int32_t fine) {
  for (int32_t c = 0; c < COARSE_CLASSES; ++c)
    for (int32_t f = 0; f < FINE_PER_COARSE; ++f)
      if (FINE_LABELS_OF_COARSE[c][f] == fine) return f;
  // Stored in a byte, −1 would become 255, so convert_record checks the range before it asks.
  return -1;
}

int32_t published_label(int32_t coarse, int32_t position) {
  // Both indices are checked before the table is touched: (19, 4) gives 89, (20, 0) gives −1.
  if (coarse < 0 || coarse >= COARSE_CLASSES || position < 0 || position >= FINE_PER_COARSE) return -1;
  return FINE_LABELS_OF_COARSE[coarse][position];
}

const char* const COARSE_NAMES[COARSE_CLASSES] = {
    "aquatic_mammals",
    "fish",
    "flowers",
    "food_containers",
    "fruit_and_vegetables",
    "household_electrical_devices",
    "household_furniture",
    "insects",
    "large_carnivores",
    "large_man-made_outdoor_things",
    "large_natural_outdoor_scenes",
    "large_omnivores_and_herbivores",
    "medium_mammals",
    "non-insect_invertebrates",
    "people",
    "reptiles",
    "small_mammals",
    "trees",
    "vehicles_1",
    "vehicles_2",
};

// The index is not checked, so the caller must keep it within 0..19.
const char* coarse_name(int32_t coarse) { return COARSE_NAMES[coarse]; }

// Index 20 has to be caught before the lookup, because COARSE_NAMES ends at 19; index 3 gives
// "food_containers".
const char* network_name(int32_t index) {
  return index == COARSE_NETWORK ? "coarse network" : coarse_name(index);
}

// Row c, column f names the records with coarse label c and fine position f. String
// literals shorter than the field leave the rest of it zero.
const LabelTable LABEL_TABLE = {
    {"beaver", "dolphin", "otter", "seal", "whale"},
    {"aquarium fish", "flatfish", "ray", "shark", "trout"},
    {"orchids", "poppies", "roses", "sunflowers", "tulips"},
    {"bottles", "bowls", "cans", "cups", "plates"},
    {"apples", "mushrooms", "oranges", "pears", "sweet peppers"},
    {"clock", "computer keyboard", "lamp", "telephone", "television"},
    {"bed", "chair", "couch", "table", "wardrobe"},
    {"bee", "beetle", "butterfly", "caterpillar", "cockroach"},
    {"bear", "leopard", "lion", "tiger", "wolf"},
    {"bridge", "castle", "house", "road", "skyscraper"},
    {"cloud", "forest", "mountain", "plain", "sea"},
    {"camel", "cattle", "chimpanzee", "elephant", "kangaroo"},
    {"fox", "porcupine", "possum", "raccoon", "skunk"},
    {"crab", "lobster", "snail", "spider", "worm"},
    {"baby", "boy", "girl", "man", "woman"},
    {"crocodile", "dinosaur", "lizard", "snake", "turtle"},
    {"hamster", "mouse", "rabbit", "shrew", "squirrel"},
    {"maple", "oak", "palm", "pine", "willow"},
    {"bicycle", "bus", "motorcycle", "pickup truck", "train"},
    {"lawn - mower", "rocket", "streetcar", "tank", "tractor"},
};

// Field (coarse, fine) of the table; its name ends at the first zero.
const char* label_name(int32_t coarse, int32_t fine) { return LABEL_TABLE[coarse][fine]; }
