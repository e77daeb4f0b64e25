// The window's names on every platform: the title bar's text, and the class name that the
// Win32 window class and the X11 WM_CLASS hint both carry.
#pragma once

constexpr const char* WINDOW_TITLE = "Neural Network CFAR100 B";
constexpr const char* WINDOW_CLASS = "NeuralNetwork";
