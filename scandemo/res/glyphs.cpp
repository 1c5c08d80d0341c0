// The pictures of the program's commands, drawn by code on a grid of 16 units that scales to the
// small (16) and large (24) sizes. The 16-colour variant keeps to the standard 16 colours; the
// 256-colour variant uses softer tones. No picture uses the four colours that loading maps to the
// system's (see bitmaps.cpp).
#include <cmath>
#include <cstdint>
#include <vector>

#include "res_internal.h"

namespace scandemo::res {

namespace {

// One picture's pixel test: coordinates in units of the 16-unit grid.
struct Pen {
  double x, y;  // the pixel's centre in grid units
  bool many;

  bool Box(double l, double t, double r, double b) const { return x >= l && x < r && y >= t && y < b; }
  bool Frame(double l, double t, double r, double b, double w = 1) const {
    return Box(l, t, r, b) && !Box(l + w, t + w, r - w, b - w);
  }
  bool Disk(double cx, double cy, double r) const { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }
  bool Ring(double cx, double cy, double r, double w) const { return Disk(cx, cy, r) && !Disk(cx, cy, r - w); }
  // A thick line segment.
  bool Line(double x1, double y1, double x2, double y2, double w) const {
    const double dx = x2 - x1, dy = y2 - y1, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - x1) * dx + (y - y1) * dy) / len2 : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    const double px = x1 + t * dx - x, py = y1 + t * dy - y;
    return px * px + py * py <= w * w / 4;
  }
  // A filled triangle.
  bool Tri(double ax, double ay, double bx, double by, double cx, double cy) const {
    auto side = [&](double x1, double y1, double x2, double y2) { return (x2 - x1) * (y - y1) - (y2 - y1) * (x - x1); };
    const double d1 = side(ax, ay, bx, by), d2 = side(bx, by, cx, cy), d3 = side(cx, cy, ax, ay);
    const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
  }
  // The part of a ring between two angles (degrees, clockwise from the top).
  bool Arc(double cx, double cy, double r, double w, double from, double to) const {
    if (!Ring(cx, cy, r, w)) return false;
    double a = std::atan2(x - cx, cy - y) * 180 / 3.14159265358979;
    if (a < 0) a += 360;
    return a >= from && a <= to;
  }

  // The palette: the 16 standard colours, or softer tones.
  uint32_t Black() const { return 0x000000; }
  uint32_t White() const { return 0xFFFFFF; }
  uint32_t Grey() const { return many ? 0xA0A0A8 : 0xC0C0C0; }
  uint32_t Dim() const { return many ? 0x606068 : 0x808080; }
  uint32_t Blue() const { return many ? 0x2F6FD0 : 0x0000FF; }
  uint32_t Navy() const { return many ? 0x203C78 : 0x000080; }
  uint32_t Sky() const { return many ? 0x9CCBF4 : 0x00FFFF; }
  uint32_t Green() const { return many ? 0x3C9A3C : 0x008000; }
  uint32_t Lime() const { return many ? 0x7CD05C : 0x00FF00; }
  uint32_t Red() const { return many ? 0xD23C2D : 0xFF0000; }
  uint32_t Yellow() const { return many ? 0xF2C84B : 0xFFFF00; }
  uint32_t Paper() const { return many ? 0xF8F8F0 : 0xFFFFFF; }
};

constexpr uint32_t kNone = kNoPixel;

// A sheet of paper with lines; `fold` folds its top right corner.
uint32_t Sheet(const Pen& p, double l, double t, double r, double b, bool lines = true) {
  if (p.Frame(l, t, r, b)) return p.Black();
  if (p.Box(l + 1, t + 1, r - 1, b - 1)) {
    if (lines && static_cast<int>(p.y) % 3 == 1 && p.x > l + 2 && p.x < r - 2 && p.y > t + 2 && p.y < b - 2)
      return p.Navy();
    return p.Paper();
  }
  return kNone;
}

// A small picture: sky above green land.
uint32_t Picture(const Pen& p, double l, double t, double r, double b) {
  if (p.Frame(l, t, r, b)) return p.Black();
  if (p.Box(l + 1, t + 1, r - 1, b - 1)) return p.y > (t + b) / 2 ? p.Green() : p.Sky();
  return kNone;
}

// A grid of columns x rows small pictures filling the square.
uint32_t Grid(const Pen& p, int columns, int rows) {
  const double w = 14.0 / columns, h = 12.0 / rows;
  for (int c = 0; c < columns; ++c)
    for (int r = 0; r < rows; ++r) {
      const uint32_t v = Picture(p, 1 + c * w, 2 + r * h, 1 + (c + 1) * w, 2 + (r + 1) * h);
      if (v != kNone) return v;
    }
  return kNone;
}

uint32_t Scanner(const Pen& p) {
  if (p.Frame(1, 8, 15, 14)) return p.Black();
  if (p.Box(2, 9, 14, 13)) return p.Box(3, 10, 10, 11) ? p.Lime() : p.Grey();
  if (p.Line(1, 7, 15, 6, 1.2)) return p.Dim();
  return kNone;
}

uint32_t Printer(const Pen& p) {
  const uint32_t sheet = Sheet(p, 4, 1, 12, 7, false);
  if (sheet != kNone) return sheet;
  if (p.Frame(1, 6, 15, 12)) return p.Black();
  if (p.Box(2, 7, 14, 11)) return p.Box(11, 8, 13, 9) ? p.Lime() : p.Grey();
  const uint32_t out = Sheet(p, 4, 11, 12, 15, false);
  return out;
}

uint32_t Magnifier(const Pen& p, double cx, double cy, double r) {
  if (p.Ring(cx, cy, r, 1.3)) return p.Black();
  if (p.Disk(cx, cy, r)) return p.Sky();
  if (p.Line(cx + r * 0.7, cy + r * 0.7, 14.5, 14.5, 2.2)) return p.many ? 0x8C5A2B : 0x000000;
  return kNone;
}

// An arrow from (x1, y1) to (x2, y2) with a head at the end.
bool Arrow(const Pen& p, double x1, double y1, double x2, double y2, double w = 1.6) {
  const double dx = x2 - x1, dy = y2 - y1, len = std::sqrt(dx * dx + dy * dy);
  const double ux = dx / len, uy = dy / len, head = 3.5;
  const double bx = x2 - ux * head, by = y2 - uy * head;
  if (p.Line(x1, y1, bx, by, w)) return true;
  return p.Tri(x2, y2, bx - uy * head * 0.8, by + ux * head * 0.8, bx + uy * head * 0.8, by - ux * head * 0.8);
}

// A sheet turned by a curved arrow going clockwise through `degrees`, from the upper left.
uint32_t Rotation(const Pen& p, double degrees) {
  constexpr double kPi = 3.14159265358979, kStart = 300, kRadius = 6.3, kWidth = 1.8;
  const double end = kStart + degrees - 18;  // where the head begins
  if (p.Ring(8, 8, kRadius, kWidth)) {
    double a = std::atan2(p.x - 8, 8 - p.y) * 180 / kPi;
    a = a - kStart;
    while (a < 0) a += 360;
    if (a <= end - kStart) return p.Blue();
  }
  // The head: a triangle along the circle at the end of the arc.
  const double e = end * kPi / 180, tip = (end + 22) * kPi / 180, r = kRadius - kWidth / 2;
  const double bx = 8 + r * std::sin(e), by = 8 - r * std::cos(e);
  const double nx = std::sin(e), ny = -std::cos(e);
  if (p.Tri(8 + r * std::sin(tip), 8 - r * std::cos(tip), bx + nx * 2.6, by + ny * 2.6, bx - nx * 2.6, by - ny * 2.6))
    return p.Blue();
  if (p.Box(6, 5.5, 10, 10.5)) return p.Frame(6, 5.5, 10, 10.5) ? p.Black() : p.Paper();
  return kNone;
}

// The digits 0-9 and a question mark in a 3 x 5 font, drawn with cells of `cell` units at (l, t).
bool Character(const Pen& p, char c, double l, double t, double cell) {
  static const char* const kFont[] = {
      "111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
      "111100111001111", "111100111101111", "111001010010010", "111101111101111", "111101111001111",
      "111001011000010",
  };
  const int index = c == '?' ? 10 : c - '0';
  if (index < 0 || index > 10) return false;
  const int col = static_cast<int>((p.x - l) / cell), row = static_cast<int>((p.y - t) / cell);
  if (p.x < l || p.y < t || col > 2 || row > 4) return false;
  return kFont[index][row * 3 + col] == '1';
}

// A round badge with a character: help and the generic pictures.
uint32_t Badge(const Pen& p, char c, uint32_t colour) {
  if (p.Ring(8, 8, 7, 1)) return p.Navy();
  if (p.Disk(8, 8, 7)) return Character(p, c, 5.5, 3.5, 1.8) ? p.White() : colour;
  return kNone;
}

uint32_t Draw(UINT command, const Pen& p) {
  switch (command) {
    case 150:  // the whole menu: three lines
      return p.Box(3, 3.5, 13, 5.5) || p.Box(3, 7, 13, 9) || p.Box(3, 10.5, 13, 12.5) ? p.Black() : kNone;
    case 151:  // file: a folder
    case 322:  // load image files
      if (p.Frame(1, 5, 15, 14) || p.Frame(1, 3, 7, 6)) return p.Black();
      if (p.Box(2, 6, 14, 13) || p.Box(2, 4, 6, 5)) return command == 322 && p.Box(5, 8, 11, 12) ? p.Green() : p.Yellow();
      return kNone;
    case 152:  // edit: a pencil
      if (p.Tri(2, 14, 2.5, 10.5, 5.5, 13.5)) return p.Black();
      if (p.Line(4, 12, 13, 3, 3.6)) return p.Line(4, 12, 13, 3, 2) ? p.Yellow() : p.Black();
      return kNone;
    case 153:  // view: an eye
      if (p.Disk(8, 8, 2.2)) return p.Black();
      if (p.Disk(8, 8, 3.4)) return p.Blue();
      if (p.Line(1, 8, 8, 3, 1.2) || p.Line(8, 3, 15, 8, 1.2) || p.Line(1, 8, 8, 13, 1.2) || p.Line(8, 13, 15, 8, 1.2))
        return p.Black();
      return kNone;
    case 154:  // scanner
    case 160:
      return Scanner(p);
    case 155:  // document: a stack of sheets
      if (const uint32_t v = Sheet(p, 5, 1, 15, 12, false); v != kNone) return v;
      return Sheet(p, 1, 4, 11, 15);
    case 156:  // tools: a hammer
      if (p.Line(4, 14, 10, 6, 2)) return p.many ? 0x8C5A2B : 0x000000;
      if (p.Tri(6, 3, 13, 3, 13, 9) || p.Box(9, 2, 14, 5)) return p.Dim();
      return kNone;
    case 157:  // options: ticked boxes
      for (int i = 0; i < 3; ++i) {
        const double t = 1.5 + i * 4.7;
        if (p.Frame(1, t, 5, t + 4)) return p.Black();
        if (p.Box(2, t + 1, 4, t + 3)) return i != 1 ? p.Green() : p.Paper();
        if (p.Box(7, t + 1.5, 15, t + 2.5)) return p.Navy();
      }
      return kNone;
    case 158:  // help
    case 165:
    case 190:
    case 191:
    case 192:
      return Badge(p, '?', p.Blue());
    case 193:  // what's this: the mouse pointer and a question mark
      if (p.Tri(1, 1, 1, 11, 7, 7)) return p.Black();
      return Character(p, '?', 8, 3, 2) ? p.Blue() : kNone;
    case 164:  // language: a globe
      if (p.Ring(8, 8, 7, 1)) return p.Navy();
      if (p.Disk(8, 8, 7)) return (p.Disk(6, 6, 3) || p.Disk(10, 11, 2.5)) ? p.Green() : p.Blue();
      return kNone;
    case 180:  // exit: a door and an arrow
      if (p.Frame(2, 1, 8, 15)) return p.Black();
      if (p.Box(3, 2, 7, 14)) return p.many ? 0xC08040 : 0xFFFF00;
      if (Arrow(p, 8, 8, 15, 8)) return p.Red();
      return kNone;
    case 181:  // about: an information badge
      if (p.Ring(8, 8, 7, 1)) return p.Navy();
      if (p.Disk(8, 8, 7)) return p.Box(7, 3.5, 9, 5.5) || p.Box(7, 7, 9, 13) ? p.White() : p.Blue();
      return kNone;
    case 182:  // properties: a sheet with lines
      return Sheet(p, 2, 1, 14, 15);
    case 189:  // print set-up
    case 268:  // print
      return Printer(p);
    case 161:  // the display mode button (the view shows the mode's own picture on it)
    case 200:  // display modes: 1, 2, 4, 6 and 12 images, the property view
      return Picture(p, 2, 2, 14, 14);
    case 201:
      return Grid(p, 2, 1);
    case 202:
      return Grid(p, 2, 2);
    case 203:
      return Grid(p, 3, 2);
    case 204:
      return Grid(p, 4, 3);
    case 207:
      if (const uint32_t v = Picture(p, 1, 2, 9, 14); v != kNone) return v;
      return p.Box(10, 3, 15, 4) || p.Box(10, 6, 15, 7) || p.Box(10, 9, 15, 10) || p.Box(10, 12, 15, 13) ? p.Navy()
                                                                                                        : kNone;
    case 210:  // zoom in and out
    case 211:
      if (p.Box(4, 5.3, 9, 6.7) || (command == 210 && p.Box(5.8, 3.5, 7.2, 8.5))) return p.Black();
      return Magnifier(p, 6.5, 6, 4.8);
    case 212:  // the magnifier
    case 264:
      return Magnifier(p, 6.5, 6.5, 5);
    case 213:  // no fit: the image at its size
      return Picture(p, 4, 4, 12, 12);
    case 214:  // fit horizontally
      if (Arrow(p, 8, 8, 15, 8, 1.4) || Arrow(p, 8, 8, 1, 8, 1.4)) return p.Red();
      return Picture(p, 3, 3, 13, 13);
    case 215:  // fit vertically
      if (Arrow(p, 8, 8, 8, 15, 1.4) || Arrow(p, 8, 8, 8, 1, 1.4)) return p.Red();
      return Picture(p, 3, 3, 13, 13);
    case 162:  // the fit mode button (the view shows the mode's own picture on it)
    case 216:  // fit the complete image
      if (p.Frame(0.5, 0.5, 15.5, 15.5)) return p.Red();
      return Picture(p, 2.5, 2.5, 13.5, 13.5);
    case 223:  // delete the document
      if (p.Line(6, 7, 15, 15, 2) || p.Line(15, 7, 6, 15, 2)) return p.Red();
      return Sheet(p, 1, 1, 11, 14);
    case 267:  // delete the image
      if (p.Line(3, 3, 13, 13, 2.6) || p.Line(13, 3, 3, 13, 2.6)) return p.Red();
      return kNone;
    case 230:  // first, previous, next and last screen
      if (p.Box(2, 3, 4, 13) || p.Tri(4, 8, 13, 3, 13, 13)) return p.Black();
      return kNone;
    case 231:
      return p.Tri(1, 8, 8, 3, 8, 13) || p.Tri(8, 8, 15, 3, 15, 13) ? p.Black() : kNone;
    case 234:
      return p.Tri(15, 8, 8, 3, 8, 13) || p.Tri(8, 8, 1, 3, 1, 13) ? p.Black() : kNone;
    case 235:
      if (p.Box(12, 3, 14, 13) || p.Tri(12, 8, 3, 3, 3, 13)) return p.Black();
      return kNone;
    case 236:  // go to an image: an arrow into a picture
      if (Arrow(p, 1, 8, 9, 8)) return p.Red();
      return Picture(p, 6, 2, 15, 14);
    case 237:  // scroll to the top, left edge, bottom and right edge
      if (p.Box(2, 1, 14, 3)) return p.Black();
      return Arrow(p, 8, 15, 8, 3.5) ? p.Blue() : kNone;
    case 238:
      if (p.Box(1, 2, 3, 14)) return p.Black();
      return Arrow(p, 15, 8, 3.5, 8) ? p.Blue() : kNone;
    case 239:
      if (p.Box(2, 13, 14, 15)) return p.Black();
      return Arrow(p, 8, 1, 8, 12.5) ? p.Blue() : kNone;
    case 240:
      if (p.Box(13, 2, 15, 14)) return p.Black();
      return Arrow(p, 1, 8, 12.5, 8) ? p.Blue() : kNone;
    case 251:  // save: a disk
      if (p.Frame(1, 1, 15, 15)) return p.Black();
      if (p.Box(4, 2, 12, 6)) return p.Box(9, 2.5, 11, 5.5) ? p.Black() : p.Grey();
      if (p.Box(3, 9, 13, 14)) return p.Paper();
      if (p.Box(2, 2, 14, 14)) return p.Navy();
      return kNone;
    case 260:  // rotations by 90, 180 and 270 degrees
      return Rotation(p, 90);
    case 261:
      return Rotation(p, 180);
    case 262:
      return Rotation(p, 270);
    case 263:  // zoom on a rectangle: a dashed frame and a small magnifier
      if (p.Frame(1, 1, 12, 10) && static_cast<int>(p.x + p.y) % 3 != 0) return p.Black();
      return Magnifier(p, 10, 10, 3);
    case 265:  // scroll: arrows up and down
      return Arrow(p, 8, 8, 8, 1) || Arrow(p, 8, 8, 8, 15) ? p.Black() : kNone;
    case 266:  // move: arrows to four sides
      return Arrow(p, 8, 8, 8, 1, 1.3) || Arrow(p, 8, 8, 8, 15, 1.3) || Arrow(p, 8, 8, 1, 8, 1.3) ||
                     Arrow(p, 8, 8, 15, 8, 1.3)
                 ? p.Black()
                 : kNone;
    case 269:  // copy: two sheets
      if (const uint32_t v = Sheet(p, 6, 5, 15, 15); v != kNone) return v;
      return Sheet(p, 1, 1, 10, 11);
    case 270:  // copy an area: a dashed frame over a picture
      if (p.Frame(1, 1, 15, 15) && static_cast<int>(p.x + p.y) % 3 != 0) return p.Black();
      return Picture(p, 4, 4, 12, 12);
    case 290:  // tool bar: buttons in a row
      if (p.Frame(0, 5, 16, 11)) return p.Black();
      return p.Box(2, 6.5, 4.5, 9.5) || p.Box(6.5, 6.5, 9, 9.5) || p.Box(11, 6.5, 13.5, 9.5) ? p.Blue() : kNone;
    case 291:  // menu bar: words in a row
      if (p.Frame(0, 5, 16, 11)) return p.Black();
      return p.Box(2, 7.5, 6, 8.5) || p.Box(7.5, 7.5, 10.5, 8.5) || p.Box(12, 7.5, 14.5, 8.5) ? p.Navy() : kNone;
    case 292:  // one menu button
      if (p.Frame(3, 4, 13, 12)) return p.Black();
      return p.Box(5, 6, 11, 7) || p.Box(5, 7.5, 11, 8.5) || p.Box(5, 9, 11, 10) ? p.Navy() : kNone;
    case 293:  // the full menu: several buttons
      if (p.Frame(0, 5, 7, 11) || p.Frame(9, 5, 16, 11)) return p.Black();
      return p.Box(2, 7.5, 5, 8.5) || p.Box(11, 7.5, 14, 8.5) ? p.Navy() : kNone;
    case 298:  // small and large icons
      return Picture(p, 5, 5, 11, 11);
    case 299:
      return Picture(p, 1, 1, 15, 15);
    case 310:  // select a scanner
      if (Arrow(p, 8, 1, 8, 6.5)) return p.Red();
      return Scanner(p);
    case 311:  // reset the scanner
      if (p.Arc(8, 4, 3.5, 1.3, 40, 320)) return p.Green();
      return Scanner(p);
    case 312:  // scanner settings
    case 321:  // scanner options
      if (p.Box(2, 1, 14, 6) && !p.Box(3, 2, 13, 5)) return p.Black();
      if (p.Box(3, 2, 13, 5)) return (command == 312 ? p.Box(4, 3, 8, 4) : p.Box(4, 3, 6, 4) || p.Box(9, 3, 11, 4))
                                         ? p.Blue()
                                         : p.Paper();
      return Scanner(p);
    case 313:  // the image file format
      if (p.Box(5, 7, 13, 8.5) || p.Box(8.3, 7, 9.7, 13)) return p.Red();
      return Sheet(p, 2, 1, 14, 15, false);
    case 314:  // scan all pages: a stack of sheets into the scanner
      if (const uint32_t v = Sheet(p, 6, 0.5, 14, 6, false); v != kNone) return v;
      if (const uint32_t v = Sheet(p, 3, 2, 11, 7, false); v != kNone) return v;
      return Scanner(p);
    case 315:  // scan one page
      if (const uint32_t v = Sheet(p, 4, 1, 12, 7, false); v != kNone) return v;
      return Scanner(p);
    case 316:  // stop
      if (p.Frame(2, 2, 14, 14)) return p.Black();
      return p.Box(3, 3, 13, 13) ? p.Red() : kNone;
    case 320:  // the demo images: pictures with a star
      if (p.Tri(11, 1, 8.5, 7, 13.5, 7) || p.Tri(11, 9, 8.5, 3, 13.5, 3)) return p.Yellow();
      return Picture(p, 1, 5, 11, 15);
    case 331:  // tune the scanning properties: sliders
      for (int i = 0; i < 3; ++i) {
        const double y = 3 + i * 5, knob = 4 + i * 3.5;
        if (p.Box(knob - 1.5, y - 2, knob + 1.5, y + 2)) return p.Frame(knob - 1.5, y - 2, knob + 1.5, y + 2) ? p.Black() : p.Blue();
        if (p.Box(1, y - 0.5, 15, y + 0.5)) return p.Dim();
      }
      return kNone;
    default:  // any other command: a badge with its last digit
      return Badge(p, static_cast<char>('0' + command % 10), p.Green());
  }
}

}  // namespace

uint32_t CommandGlyph(UINT command, int x, int y, int size, bool manyColors) {
  const double unit = 16.0 / size;
  const Pen p{(x + 0.5) * unit, (y + 0.5) * unit, manyColors};
  return Draw(command, p);
}

const std::vector<UINT>& PictureCommands() {
  static const std::vector<UINT> commands = [] {
    std::vector<UINT> c;
    auto range = [&c](UINT first, UINT last) {
      for (UINT id = first; id <= last; ++id) c.push_back(id);
    };
    range(150, 158);
    range(160, 165);
    range(180, 182);
    range(189, 193);
    range(200, 204);
    c.push_back(207);
    range(210, 216);
    c.push_back(223);
    range(230, 231);
    range(234, 240);
    c.push_back(251);
    range(260, 270);
    range(290, 293);
    range(298, 299);
    range(310, 316);
    range(320, 322);
    c.push_back(331);
    return c;
  }();
  return commands;
}

}  // namespace scandemo::res
