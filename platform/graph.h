// The graphics window kit: one fixed-size window per program, four off-screen pages drawn by a
// software rasteriser, a palette or direct colour, text, the key ring, the mouse state, held keys,
// pauses and an OpenGL context for the window.
//
// Coordinates are passed as int: the programs hand in 16-bit pixel values, and anything outside a
// page, however far, is clipped. Colour values are palette indices (driver 3) or 0x00BBGGRR (driver
// 9).
#pragma once

#include <cstdint>
#include <string>

using Color = uint32_t;

// --- Window and pages ---
// driver 3 = 256-colour palette, 9 = direct colour; mode 4 = 640x480, 6 = 800x600, 7 = 1024x768.
// Starts with draw colour white, background black, a solid 1-pixel pen, font slot 0 at size 16,
// alignment left/top, the pen at (0, 0) and page 0 as drawing and shown page.
void OpenGraphWindow(int driver, int mode, const char* caption);
void CloseGraphWindow();
int WindowMaxX();               // client width - 1
int WindowMaxY();               // client height - 1
void SelectDrawPage(int page);  // 0..3
void ShowPage(int page);        // 0..3; the window shows it from the next presentation on
void ClearWindow();             // fills the drawing page with the background colour

// --- Colours and pen ---
void SetDrawColor(Color c);
void SetBackColor(Color c);
void SetFillBrush(int pattern, Color c);  // pattern 1 = solid (the only pattern the programs use)
void SetPenStyle(int style, int pattern, int thickness);  // style 0 = solid; thickness 1 or 3
// Palette mode: the nearest palette entry (lowest index on ties). Direct mode: 0x00BBGGRR.
Color ColorFromRGB(int r, int g, int b);

// --- Drawing into the drawing page ---
void PlotPixel(int x, int y, Color c);
// count pixels from (x, y) rightwards, colours[0] first: the same as PlotPixel for each in turn,
// with one call for the whole row.
void PlotRow(int x, int y, const Color* colours, int count);
void DrawSegment(int x1, int y1, int x2, int y2);  // leaves the pen at (x2, y2)
void SetPenPosition(int x, int y);
void DrawSegmentTo(int x, int y);           // from the pen; leaves the pen at (x, y)
void DrawCircle(int x, int y, int radius);  // outline in the draw colour
void DrawFilledEllipse(int x, int y, int rx,
                       int ry);  // filled with the brush, outlined in the draw colour
void DrawBoxOutline(int x1, int y1, int x2, int y2);  // corners inclusive, draw colour and pen
void FillBox(int x1, int y1, int x2, int y2);         // corners inclusive, brush colour, no outline

// --- Text ---
// slot 0 monospace, slot 3 sans; a size below 6 means size x 8 pixels.
void SelectTextFont(int slot, int direction, int size);
// horizontal 0 left, 1 centre, 2 right; vertical 0 top, 1 bottom, 2 baseline.
void SetTextAlignment(int horizontal, int vertical);
// Text in the draw colour on a transparent background; leaves the pen just after the text.
void DrawTextAt(int x, int y, const std::string& text);

// --- Keyboard and mouse ---
// Key codes: typed characters as their codes, Enter 13, Esc 27, Space 32, Backspace 8, Ctrl+letter
// its control code; extended keys as 0 then the PC scan code (arrows 72/80/75/77, Insert 82,
// Delete 83, F1-F10 59-68, Shift+F 84-93, Ctrl+F 94-103, Alt+F 104-113). The close box queues 0,
// 107.
bool KeyWaiting();
int NextKey();  // waits for a key code (0..255)
// Reads a line typed into the window, echoed at the pen position; Backspace edits; only Enter ends
// it, and characters beyond maxLength are refused. text receives the line without the Enter.
void ReadLineInWindow(std::string& text, int maxLength);
// As of the last mouse event over the window; buttons: 1 left, 2 right, 4 middle, 8 Shift, 16 Ctrl.
int MouseX();
int MouseY();
int MouseButtons();
// Held keys by virtual-key code (38 Up, 40 Down, 37 Left, 39 Right, 65..90 A..Z, 48..57 digits,
// 32 Space, 13 Enter, 27 Esc, 16 Shift, 17 Ctrl): negative while the key is held, else 0.
int16_t GetAsyncKeyState(int virtualKey);

// --- Time ---
void PauseMs(int milliseconds);

// --- OpenGL ---
// 1 makes the window's double-buffered OpenGL context current, 0 releases it.
void SelectGLTarget(int target);
// 2 presents the frame drawn with OpenGL (buffer swap).
void SetRefreshMode(int mode);
