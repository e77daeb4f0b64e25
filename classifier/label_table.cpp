#include "classifier/label_table.h"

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
