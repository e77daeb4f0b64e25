// The messages the handler understands, mirroring the Windows ones it was written for:
// WM_CREATE, WM_DESTROY, WM_SIZE, WM_PAINT, WM_KEYDOWN and WM_TIMER.
#pragma once

#include <cstdint>

enum class MessageKind { Create, Destroy, Size, Paint, KeyDown, Timer };

// VK_TAB, VK_RETURN, VK_SPACE and every other virtual key.
enum class Key { Tab, Enter, Space, Other };

struct Message {
  MessageKind kind;
  Key key = Key::Other;  // KeyDown only
  int32_t width = 0;     // Size only: the new client area
  int32_t height = 0;
};
