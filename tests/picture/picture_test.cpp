// Decoding pictures of every PNG layout and the JPEG colour spaces, refusing broken ones,
// and scaling them onto the canvas.
#include "picture/picture_decode.h"
#include "picture/picture_scale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "io/crc32.h"
#include "picture/picture_files.h"

namespace {

std::vector<uint8_t> rgba_of(const PictureDecoding& decoded) {
  EXPECT_TRUE(decoded.picture) << decoded.error;
  return decoded.picture ? decoded.picture->rgba : std::vector<uint8_t>{};
}

std::string error_of(const PictureDecoding& decoded) {
  EXPECT_FALSE(decoded.picture);
  return decoded.error;
}

// The canvas pixel (x, y) as red, green, blue.
std::vector<int> canvas_rgb(const Canvas& canvas, int x, int y) {
  const int p = y * CANVAS_SIDE + x;
  return {canvas.bytes[4 * p + 2], canvas.bytes[4 * p + 1], canvas.bytes[4 * p + 0]};
}

RgbaPicture opaque(int width, int height, auto colour_of) {
  RgbaPicture picture{width, height, std::vector<uint8_t>(std::size_t(width) * height * 4)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = picture.rgba.data() + (std::size_t(y) * width + x) * 4;
      const std::array<uint8_t, 3> c = colour_of(x, y);
      p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
    }
  return picture;
}

PngLayout layout(int color_type, int bit_depth) {
  PngLayout layout;
  layout.color_type = color_type;
  layout.bit_depth = bit_depth;
  return layout;
}

// A PNG file's bytes with an IHDR of width 0: no encoder writes one.
std::vector<uint8_t> zero_width_png() {
  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
  const std::vector<uint8_t> chunk = {'I', 'H', 'D', 'R', 0, 0, 0, 0, 0, 0, 0, 1, 8, 2, 0, 0, 0};
  file.insert(file.end(), chunk.begin(), chunk.end());
  const uint32_t crc = crc32(chunk);
  for (int k = 3; k >= 0; --k) file.push_back(static_cast<uint8_t>(crc >> (8 * k)));
  return file;
}

}  // namespace

// Every colour type and bit depth comes out as 8-bit RGBA with the stored samples.
TEST(DecodePng, EveryLayoutGivesEightBitRgba) {
  struct Case {
    const char* what;
    int width, height;
    PngLayout layout;
    std::vector<uint8_t> rows;
    std::vector<uint8_t> rgba;
  };
  const std::vector<png_color> palette = {{10, 20, 30}, {200, 100, 50}, {0, 0, 0}, {255, 255, 255}};
  const Case cases[] = {
      {"RGB 8", 2, 1, layout(PNG_COLOR_TYPE_RGB, 8), {1, 2, 3, 250, 251, 252}, {1, 2, 3, 255, 250, 251, 252, 255}},
      {"RGBA 8", 1, 2, layout(PNG_COLOR_TYPE_RGB_ALPHA, 8), {9, 8, 7, 6, 5, 4, 3, 0},
       {9, 8, 7, 6, 5, 4, 3, 0}},
      {"grey 1", 3, 1, layout(PNG_COLOR_TYPE_GRAY, 1), {0b10100000}, {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
      {"grey 4", 2, 1, layout(PNG_COLOR_TYPE_GRAY, 4), {0xF8}, {255, 255, 255, 255, 136, 136, 136, 255}},
      {"grey 8 with alpha", 1, 1, layout(PNG_COLOR_TYPE_GRAY_ALPHA, 8), {77, 99}, {77, 77, 77, 99}},
      {"palette 2 with transparency", 4, 1,
       {PNG_COLOR_TYPE_PALETTE, 2, false, palette, {128, 255}},
       {0b00011011},
       {10, 20, 30, 128, 200, 100, 50, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
      {"RGB 16", 2, 1, layout(PNG_COLOR_TYPE_RGB, 16),
       {0xFF, 0xFF, 0x00, 0x00, 0x80, 0x80, 0x80, 0xFF, 0x00, 0x81, 0x12, 0x34},
       {255, 0, 128, 255, 128, 1, 18, 255}},
      {"grey 16 with alpha", 1, 1, layout(PNG_COLOR_TYPE_GRAY_ALPHA, 16), {0x40, 0x40, 0xFF, 0xFF},
       {64, 64, 64, 255}},
  };
  for (const Case& c : cases) {
    const PictureDecoding decoded = decode_picture(png_file(c.width, c.height, c.layout, c.rows));
    EXPECT_EQ(rgba_of(decoded), c.rgba) << c.what;
    if (decoded.picture) {
      EXPECT_EQ(decoded.picture->width, c.width) << c.what;
    }
  }
}

// Adam7 interlacing reorders the rows in the file, not in the picture.
TEST(DecodePng, InterlacedGivesThePictureAsStored) {
  std::vector<uint8_t> pixels;
  for (int k = 0; k < 9 * 7 * 3; ++k) pixels.push_back(static_cast<uint8_t>(k * 37));
  PngLayout layout;
  layout.interlaced = true;
  const PictureDecoding decoded = decode_picture(png_file(9, 7, layout, pixels));
  const std::vector<uint8_t> rgba = rgba_of(decoded);
  ASSERT_EQ(rgba.size(), 9u * 7 * 4);
  for (int p = 0; p < 9 * 7; ++p)
    for (int c = 0; c < 3; ++c) ASSERT_EQ(rgba[4 * p + c], pixels[3 * p + c]) << "pixel " << p;
}

// JPEG is lossy: a flat colour comes back within a few levels, in every colour space.
TEST(DecodeJpeg, GreyRgbAndCmykGiveTheirColours) {
  struct Case {
    const char* what;
    J_COLOR_SPACE space;
    std::vector<uint8_t> pixel;
    std::array<int, 3> rgb;
  };
  // libjpeg writes CMYK with Adobe's marker, whose inks are stored inverted: 255 is none.
  const Case cases[] = {{"grey", JCS_GRAYSCALE, {100}, {100, 100, 100}},
                        {"RGB", JCS_RGB, {200, 40, 90}, {200, 40, 90}},
                        {"CMYK", JCS_CMYK, {255, 0, 255, 255}, {255, 0, 255}},
                        {"CMYK with black", JCS_CMYK, {255, 255, 255, 128}, {128, 128, 128}}};
  for (const Case& c : cases) {
    std::vector<uint8_t> pixels;
    for (int k = 0; k < 24 * 16; ++k) pixels.insert(pixels.end(), c.pixel.begin(), c.pixel.end());
    const PictureDecoding decoded = decode_picture(jpeg_file(24, 16, c.space, pixels));
    const std::vector<uint8_t> rgba = rgba_of(decoded);
    ASSERT_EQ(rgba.size(), 24u * 16 * 4) << c.what;
    for (std::size_t p = 0; p < rgba.size(); p += 4) {
      for (int k = 0; k < 3; ++k) ASSERT_NEAR(rgba[p + k], c.rgb[k], 3) << c.what << " at " << p / 4;
      ASSERT_EQ(rgba[p + 3], 255);
    }
  }
}

TEST(DecodePicture, RefusesBrokenFilesWithAReason) {
  std::vector<uint8_t> pixels(20 * 20 * 3);
  for (std::size_t k = 0; k < pixels.size(); ++k) pixels[k] = static_cast<uint8_t>(k * 13);
  const std::vector<uint8_t> png = png_of_pixels(20, 20, pixels);
  const std::vector<uint8_t> jpeg = jpeg_file(20, 20, JCS_RGB, pixels);
  std::vector<uint8_t> damaged_png = png;
  damaged_png[png.size() / 2] ^= 0xFF;  // inside the image data: its CRC no longer matches
  const std::string text = "not a picture\n";
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  const Case cases[] = {
      {"empty", {}, "is empty, not a picture"},
      {"text", {text.begin(), text.end()}, "is neither a PNG nor a JPEG picture"},
      {"PNG signature only", {png.begin(), png.begin() + 8}, "is not a readable PNG picture"},
      {"PNG cut in half", {png.begin(), png.begin() + static_cast<long>(png.size() / 2)},
       "is not a readable PNG picture"},
      {"PNG without its end", {png.begin(), png.end() - 12}, "is not a readable PNG picture"},
      {"PNG with a damaged byte", damaged_png, "is not a readable PNG picture"},
      {"PNG of width 0", zero_width_png(), "is not a readable PNG picture"},
      {"JPEG start only", {jpeg.begin(), jpeg.begin() + 3}, "is not a readable JPEG picture"},
      {"JPEG cut in half", {jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)},
       "is not a readable JPEG picture"},
  };
  for (const Case& c : cases)
    EXPECT_NE(error_of(decode_picture(c.bytes)).find(c.error), std::string::npos) << c.what;
}

// 32 × 32 is taken pixel for pixel into bytes 2, 1, 0 of each canvas pixel; byte 3 is the
// cleared canvas's 255.
TEST(PictureToCanvas, ThirtyTwoSquareIsTakenPixelForPixel) {
  const RgbaPicture picture = opaque(32, 32, [](int x, int y) {
    return std::array<uint8_t, 3>{uint8_t(x * 8 + y), uint8_t(y * 8), uint8_t(x * y)};
  });
  Canvas canvas;
  canvas.bytes.fill(0);
  picture_to_canvas(picture, canvas);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const uint8_t* p = picture.rgba.data() + (y * 32 + x) * 4;
      ASSERT_EQ(canvas_rgb(canvas, x, y), (std::vector<int>{p[0], p[1], p[2]})) << x << ", " << y;
      ASSERT_EQ(canvas.bytes[4 * (y * 32 + x) + 3], 255);
    }
}

// Shrinking averages areas: 2 × 2 blocks give their colour, a 3 : 1 stripe its mean, and a
// flat colour stays flat at any size, shrunk or enlarged along either axis.
TEST(PictureToCanvas, ShrinkingAveragesAreas) {
  Canvas canvas;
  picture_to_canvas(opaque(64, 64, [](int x, int y) {
                      return std::array<uint8_t, 3>{uint8_t(x / 2 * 8), uint8_t(y / 2 * 8), 7};
                    }),
                    canvas);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(canvas_rgb(canvas, x, y), (std::vector<int>{x * 8, y * 8, 7}));

  // Columns 0, 255, 0, 255 ... into half as many: 127.5 each, rounded up.
  picture_to_canvas(opaque(64, 32, [](int x, int) {
                      return std::array<uint8_t, 3>{uint8_t(x % 2 * 255), 0, 0};
                    }),
                    canvas);
  for (int x = 0; x < 32; ++x) ASSERT_EQ(canvas_rgb(canvas, x, 5)[0], 128);

  for (auto [w, h] : {std::pair{97, 41}, std::pair{5, 300}, std::pair{1, 1}, std::pair{33, 31}}) {
    picture_to_canvas(opaque(w, h, [](int, int) { return std::array<uint8_t, 3>{201, 3, 99}; }),
                      canvas);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        ASSERT_EQ(canvas_rgb(canvas, x, y), (std::vector<int>{201, 3, 99})) << w << " x " << h;
  }
}

// Enlarging interpolates between pixel centres: a black and a white pixel side by side
// become a ramp, flat near each end, symmetric about the middle.
TEST(PictureToCanvas, EnlargingInterpolatesBetweenCentres) {
  Canvas canvas;
  picture_to_canvas(opaque(2, 32, [](int x, int) { return std::array<uint8_t, 3>{uint8_t(x * 255), 0, 0}; }),
                    canvas);
  std::vector<int> red;
  for (int x = 0; x < 32; ++x) red.push_back(canvas_rgb(canvas, x, 0)[0]);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(red[x], 0) << x;   // left of the first centre
  for (int x = 24; x < 32; ++x) EXPECT_EQ(red[x], 255) << x;
  for (int x = 0; x < 31; ++x) EXPECT_LE(red[x], red[x + 1]);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(red[x] + red[31 - x], 255) << x;
  EXPECT_EQ(red[8], 8);  // position 1/32 of the way: 255 / 32 = 7.97
}

// Alpha over white, per pixel before any scaling: clear is white, half is halfway, rounded
// to the nearest (1 at alpha 128 shows 127.502, so 128: a truncation would give 127).
TEST(PictureToCanvas, TransparencyIsCompositedOverWhite) {
  struct Case {
    std::array<uint8_t, 4> rgba;
    std::vector<int> rgb;
  };
  const Case cases[] = {{{0, 0, 0, 0}, {255, 255, 255}},
                        {{10, 20, 30, 255}, {10, 20, 30}},
                        {{0, 100, 255, 128}, {127, 177, 255}},
                        {{1, 1, 1, 128}, {128, 128, 128}},
                        {{254, 200, 3, 1}, {255, 255, 254}}};
  for (const Case& c : cases) {
    RgbaPicture picture{32, 32, {}};
    for (int p = 0; p < 32 * 32; ++p) picture.rgba.insert(picture.rgba.end(), c.rgba.begin(), c.rgba.end());
    Canvas canvas;
    picture_to_canvas(picture, canvas);
    EXPECT_EQ(canvas_rgb(canvas, 3, 4), c.rgb)
        << "rgba " << int(c.rgba[0]) << ", " << int(c.rgba[1]) << ", " << int(c.rgba[2]) << ", "
        << int(c.rgba[3]);
  }
}
