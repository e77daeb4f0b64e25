/*
 * Turns class and network indices into display names through one fixed table, with no range check
 * on the index.
 */
#include "classifier/coarse_names.h"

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

const char* coarse_name(int32_t coarse) { return COARSE_NAMES[coarse]; }

const char* network_name(int32_t index) {
  // Tested first because the coarse network's index, 20, lies one past the table's last entry, 19.
  return index == COARSE_NETWORK ? "coarse network" : coarse_name(index);
}
