#pragma once
// What the window manager draws around a top-level window: the title bar's
// buttons and the caption. Both are asked of the window manager through Qt's
// window flags; the caption's room is the window's own width, so windows are
// made wide enough for theirs. Internal to the framework.

#include <QFont>
#include <QString>
#include <Qt>

// Flags for a window with a caption, a system menu and a close button, plus
// the minimise and maximise buttons asked for and no others. `type` is
// Qt::Window (a taskbar entry of its own) or Qt::Dialog.
Qt::WindowFlags TitleBarFlags(Qt::WindowType type, bool minimizeButton, bool maximizeButton);

// The font a caption is measured in. Qt cannot read the window manager's
// title font, so this is the application's title-bar font made bold, at
// least 11 points (15 pixels at 96 dpi: no common desktop's default title
// font is larger), with the dialogs' CJK faces behind it for Chinese text.
QFont CaptionFont();

// The narrowest window (client width, pixels) whose title bar shows
// `caption` whole under common window managers: the caption's width in
// CaptionFont() plus six squares as high as a title bar: the window icon,
// three buttons (minimise, maximise, close, even where fewer are shown) and
// one at each end of the caption for the frame's padding and borders.
int CaptionMinimumWidth(const QString& caption);
