// "ZYXDemo.ini": the typed read and write routines of the program's settings file. Every read goes
// to the file and every write is written at once (the private-profile functions of the system);
// section and key names compare without regard to case and a missing key gives the default.
#pragma once

#include "afx/windows.h"

// Value formats: integers "%i"; pairs "%i,%i"; floating-point "%e"; fonts as 13 fields
// "height,escapement,orientation,weight,italic,underline,strike-out,charset,output precision,
// clip precision,quality,pitch and family,face name"; window placements as ten numbers
// "flags,show command,min x,min y,max x,max y,left,top,right,bottom".
constexpr const char* kDefaultProgramFont = "-11,0,0,400,0,0,0,0,1,2,1,34,MS Sans Serif";
constexpr const char* kDefaultImageFont = "-19,0,0,400,0,0,0,0,3,2,1,34,Arial";

// The number of characters read; the buffer is always terminated.
DWORD ReadSettingString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size, LPCSTR file);
int ReadSettingInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR file);
// The stored text as a number (text that is no number reads as 0); the default when the key is absent.
double ReadSettingDouble(LPCSTR section, LPCSTR key, double defaultValue, LPCSTR file);
// First = the number at the start, second = the number after the last comma (the default second
// when there is no comma); the defaults when the key is absent.
void ReadSettingPair(LPCSTR section, LPCSTR key, int defaultX, int defaultY, LPCSTR file, POINT* pair);
// The built-in program font, then the default, then the stored text, each parsed over the one
// before: fields split at commas, empty fields passed over, a shorter text changing only its
// leading fields. The width is always 0.
void ReadSettingFont(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPCSTR file, LOGFONTA* font);
// Reads the description and creates the font; a positive height is in points. Null on failure.
HFONT CreateFontFromSettings(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPCSTR file);
// TRUE (and the length field set) only when all ten numbers were read.
BOOL ReadSettingPlacement(LPCSTR section, LPCSTR key, WINDOWPLACEMENT* placement, LPCSTR file);

// Whether the file holds the section, or the key in the section (with any value, an empty one
// included).
BOOL HasSettingSection(LPCSTR section, LPCSTR file);
BOOL HasSettingKey(LPCSTR section, LPCSTR key, LPCSTR file);

BOOL WriteSettingString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
BOOL WriteSettingInt(LPCSTR section, LPCSTR key, int value, LPCSTR file);
BOOL WriteSettingPair(LPCSTR section, LPCSTR key, int x, int y, LPCSTR file);
BOOL WriteSettingDouble(LPCSTR section, LPCSTR key, double value, LPCSTR file);
BOOL WriteSettingFont(LPCSTR section, LPCSTR key, const LOGFONTA& font, LPCSTR file);
BOOL WriteSettingPlacement(LPCSTR section, LPCSTR key, const WINDOWPLACEMENT& placement, LPCSTR file);

// The main window's placement under [WindowPos] Main. A stored maximized window is hidden first
// and restored maximized; any other comes back as a normal window. Without a valid placement the
// window fills the work area.
void RestoreWindowPlacement(HWND window, LPCSTR file);
void SaveWindowPlacement(HWND window, LPCSTR file);
