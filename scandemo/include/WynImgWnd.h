// The image window of the view's grid and its parts: the caption bar with the image's number, name
// and size; the hosted image-view control that draws the image zoomed and scrolled; the transparent
// mouse overlay over it that applies the current tool; and the magnifier popup that follows the
// cursor while the magnifier tool is held down.
//
// The image window tells the view (its parent) what the user did with the private messages of
// WynMessages.h, lParam its own id. The zoom is a fraction i / j of numbers 1..254 just below the
// wanted zoom, which is kept between kMinZoom and kMaxZoom. A control whose image cannot be read
// (width or height 0) leaves the zoom as it is when a fit mode asks for one.
#pragma once

#include "WynView.h"
#include "WynWnd.h"

// The caption bar: its text drawn in the image-caption font on the selection colour while active.
class CWynCaption : public CWynLabel {
 public:
  static constexpr int kMargin = 2;

  using CWynLabel::Create;
  BOOL Create(LPCSTR className, CWnd* parent, CWynLng* lng, LPCSTR menuName, HFONT font, HFONT secondFont, UINT id,
              BOOL useFirstFont);
  // Hides the popup, sets the window text and repaints at once.
  void SetText(LPCSTR text);
  void Activate();
  void Deactivate();
  BOOL IsActive() const { return m_bActive; }
  // The text height of its font + 2 margins, at least the system's caption height.
  int GetHeight();
  // The width the text needs with its margins when it does not fit, else 0.
  int GetOverflowWidth() const { return m_nTextWidth; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  HFONT DrawnFont() const { return m_bFirstFont ? m_hFont : m_hCaptionFont; }
  void Measure(HDC hdc, LPCSTR text, int length, int indent);
  void MeasureNow();
  void OnPaint();
  HWND View() const;

  HFONT m_hCaptionFont = nullptr;
  BOOL m_bFirstFont = FALSE;
  BOOL m_bActive = FALSE;
  int m_nWidthLeft = 0;
  int m_nTextWidth = 0;
};

// The mouse overlay: lies over the view control and takes its mouse. Its right-click menu flag
// doubles as the flag that an image is shown.
class CWynMouse : public CWynWnd {
 public:
  static constexpr int kTools = 11;

  CWynMouse();
  ~CWynMouse() override;
  using CWynWnd::Create;
  BOOL Create(LPCSTR className, CWnd* parent, CWynLng* lng, HFONT font, UINT id);
  void SetTool(int tool) { m_nTool = tool; }
  int GetTool() const { return m_nTool; }
  BOOL IsDragging() const { return m_bDragging; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  HWND View() const;
  RECT Band() const;
  BOOL OnSetCursor();
  void OnButtonDown(POINT p);
  void OnMouseMove(POINT p);
  void OnButtonUp();
  void OnCaptureChanged();
  void OnDoubleClick();
  BOOL OnMenuCommand(UINT command);

  HCURSOR m_hCursors[kTools] = {};
  int m_nTool = 0;
  BOOL m_bDragging = FALSE;
  POINT m_Start{0, 0};
  POINT m_End{0, 0};
};

// The magnifier: a popup with its own view control, shaped by its corner index.
class CWynMagnify : public CWnd {
 public:
  static constexpr UINT kViewId = 2203;

  using CWnd::Create;
  BOOL Create(LPCSTR className, CWnd* parent);
  // An empty path resets it; a file makes it invisible until it is sized again.
  void SetImage(LPCSTR path, int percent, int corner);
  // Scrolls its view so that the image point lies in its centre.
  void CentreOn(double x, double y);
  double GetFactor() const { return m_dFactor; }
  int GetCorner() const { return m_nCorner; }
  CWynView& GetView() { return m_View; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnSize(int cx, int cy);
  void OnPaint();

  CWynView m_View;
  double m_dFactor = 1.0;
  int m_nCorner = 1;
};

class CWynImgWnd : public CWynWnd {
 public:
  static constexpr UINT kViewId = 2202;
  static constexpr UINT kCopyViewId = 2204;
  static constexpr double kMinZoom = 0.04;
  static constexpr double kMaxZoom = 2.55;
  static constexpr int kMaxFraction = 254;
  enum DragMode : int { kNoDrag = 0, kMagnifierDrag = 4, kScrollDrag = 5 };

  CWynImgWnd() = default;
  ~CWynImgWnd() override;
  using CWynWnd::Create;
  // Creates the window with its caption, overlay, view control and magnifier; 0 on failure.
  BOOL Create(LPCSTR className, CWnd* parent, CWynLng* lng, HFONT font, HFONT captionFont, UINT captionId, UINT id,
              int fitMode, double zoom, int scrollX, int scrollY, int magnifierPercent, int corner, BOOL square,
              LPCSTR settingsFile);

  // Shows image `index` (-1: none) of the file with its caption; the file is given to the control
  // when forced or when it changed.
  void ShowImage(int index, LPCSTR path, BOOL force, LPCSTR name, DWORD size, int fitMode);
  void SetCaption(int index, DWORD size, LPCSTR name);
  void ActivateCaption() { m_Caption.Activate(); }
  void DeactivateCaption() { m_Caption.Deactivate(); }
  void SetTool(int tool) { m_Mouse.SetTool(tool); }
  int GetTool() const { return m_Mouse.GetTool(); }
  double GetZoom() const { return m_dZoom; }
  int GetFitMode() const { return m_nFit; }
  // The position the next show applies.
  POINT GetStoredScroll() const { return POINT{m_nScrollX, m_nScrollY}; }
  // The scroll position as the control has it.
  POINT GetScroll();
  LONG GetDisplayHandle();
  CString GetViewVersion();

  // The zoom set on the control: limited, then the fraction just below it.
  void SetZoom(double zoom);
  void ApplyFit(int fitMode);
  // Before a scanned page of this size comes into the control: the zoom the fit mode gives it.
  void PrepareForPage(int width, int height, int fitMode);
  void ApplyScroll(int x, int y);
  // The nearest fraction i / j (1..254) below the zoom.
  static void ZoomFraction(double zoom, int* numerator, int* denominator);
  // A rectangle of overlay pixels in image pixels.
  RECT ToImagePixels(const RECT& overlay);

  int GetDragMode() const { return m_nDrag; }
  CWynCaption& GetCaption() { return m_Caption; }
  CWynMouse& GetMouse() { return m_Mouse; }
  CWynView& GetView() { return m_View; }
  CWynMagnify& GetMagnify() { return m_Magnify; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  BOOL CreateParts(LPCSTR settingsFile);
  // Sets the zoom that the fit mode gives an image of w x h pixels; a mode other than 1..3, or a
  // size of 0 for it, keeps the zoom.
  void FitTo(int fitMode, double w, double h);
  void ReadBytesText();
  SIZE ViewSize();
  void OnSize(int cx, int cy);
  void OnSetting(WPARAM code, LPARAM value);
  void OnToolClick(int tool, LPARAM overlayId);
  BOOL OnZoomRect(const RECT* rect);
  BOOL OnCopyRect(const RECT* rect);
  void CopyArea(const RECT& area);
  BOOL OnImageRect(const RECT* rect, LPARAM lParam);
  void StartMagnifier();
  void StartScroll();
  void OnMouseMove(POINT p);
  void Magnify(POINT p);
  void OnCaptureChanged();
  void StoreScroll(int x, int y);

  CWynCaption m_Caption;
  CWynView m_View;
  CWynMagnify m_Magnify;
  CWynMouse m_Mouse;
  double m_dZoom = 1.0;
  int m_nFit = 0;
  int m_nScrollX = 0;
  int m_nScrollY = 0;
  HFONT m_hCaptionFont = nullptr;
  int m_nDrag = kNoDrag;
  POINT m_LastDrag{0, 0};
  int m_nMagnifierPercent = 100;
  int m_nCorner = 0;
  BOOL m_bSquare = FALSE;
  char m_szBytes[100] = {};
};
