// The dialog templates. Each dialog is its own line (caption, style, place
// and size in dialog units, font) and a table of its controls in template
// order, which is also the tab order. A row reads id, kind, style, text, x,
// y, width, height. WS_CHILD | WS_VISIBLE are left out of every row: the
// dialog manager adds them to each control.
//
// Where a dialog's description leaves a style unsaid, the row carries what
// the classic resource compiler gives that kind of control, and says so:
// text statics get WS_GROUP, push buttons and check boxes WS_TABSTOP, an edit
// field WS_BORDER | WS_TABSTOP, a list box WS_BORDER | LBS_NOTIFY, a scroll
// bar nothing but its direction. Frames and filled rectangles are written
// the way a generic control statement gives them: their kind alone.
//
// Every dialog carries DS_SETFONT, as the compiler sets it for any template
// with a font; the dialog manager takes the font from the template either way.
#include "resources/dialogs.h"

#include "resources/kezdlg.h"

using platform::ControlTemplate;
using platform::DialogTemplate;

namespace {

// One control row. A kUnnamedControl id becomes 0xFFFF, the 16-bit form of
// -1 that the classic templates give statics nobody addresses.
constexpr ControlTemplate Item(int id, const char* kind, DWORD style, const char* text, int x, int y, int width,
                               int height) {
    return ControlTemplate{kind,
                           static_cast<UINT>(id),
                           text,
                           style,
                           static_cast<int16_t>(x),
                           static_cast<int16_t>(y),
                           static_cast<int16_t>(width),
                           static_cast<int16_t>(height)};
}

// A dialog's own line, its control count taken from its table.
template <int count>
constexpr DialogTemplate Dialog(const char* caption, DWORD style, int x, int y, int width, int height, int pointSize,
                                const char* faceName, const ControlTemplate (&controls)[count]) {
    return DialogTemplate{caption,
                          style,
                          static_cast<int16_t>(x),
                          static_cast<int16_t>(y),
                          static_cast<int16_t>(width),
                          static_cast<int16_t>(height),
                          pointSize,
                          faceName,
                          controls,
                          count};
}

// Every dialog of the clock is a modal popup with a caption and a system menu.
constexpr DWORD kModalDialogStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

// clang-format off
// The three credits lines and the build date are set when the dialog opens.
constexpr ControlTemplate kSetupControls[] = {
    //   id                       kind             style                                             text               x    y    w    h
    Item(kSetupFirstCreditsLine,  kStaticClass,    SS_CENTER | WS_GROUP,                             "",                0,   5, 120,   8),  // default group
    Item(kSetupSecondCreditsLine, kStaticClass,    SS_CENTER | WS_GROUP,                             "",                0,  15, 120,   8),  // default group
    Item(kUnnamedControl,         kStaticClass,    SS_LEFT | WS_GROUP,                               "&Formats:",       5,  45,  41,   8),  // default group
    Item(kSetupFormatList,        kListBoxClass,   LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, "",                5,  56, 161,  49),  // keeps its strings: every list box does
    Item(kSetupCalendarButton,    kButtonClass,    BS_PUSHBUTTON | WS_TABSTOP,                       "&Calendar...",    5, 108,  45,  14),  // default tab stop
    Item(kSetupFormatsButton,     kButtonClass,    BS_PUSHBUTTON | WS_TABSTOP,                       "F&ormats...",     5, 125,  45,  14),  // default tab stop
    Item(kSetupHolidaysButton,    kButtonClass,    BS_PUSHBUTTON | WS_TABSTOP,                       "&Holidays...",    5, 142,  45,  14),  // default tab stop
    Item(kSetupColorsButton,      kButtonClass,    BS_PUSHBUTTON | WS_TABSTOP,                       "Colo&rs...",      5, 159,  45,  14),  // default tab stop
    Item(kSetupBeepOnHourBox,     kButtonClass,    BS_AUTO3STATE | WS_TABSTOP,                       "&Beep on hour",  67, 108,  68,  12),  // default tab stop
    Item(kSetupAlwaysOnTopBox,    kButtonClass,    BS_AUTOCHECKBOX | WS_TABSTOP,                     "&Always on top", 67, 123,  58,  12),  // default tab stop
    Item(kSetupExitButton,        kButtonClass,    BS_PUSHBUTTON | WS_TABSTOP,                       "E&xit",         120, 159,  45,  14),  // default tab stop
    Item(IDOK,                    kButtonClass,    BS_DEFPUSHBUTTON | WS_TABSTOP,                    "OK",            127,   6,  38,  14),  // default tab stop
    Item(IDCANCEL,                kButtonClass,    BS_PUSHBUTTON | WS_TABSTOP,                       "Cancel",        127,  23,  38,  14),  // default tab stop
    Item(kSetupThirdCreditsLine,  kStaticClass,    SS_CENTER | WS_GROUP,                             "",                0,  25, 120,   8),  // default group
    Item(kSetupAlarmButton,       kButtonClass,    BS_PUSHBUTTON | WS_TABSTOP,                       "Alarm...",       55, 159,  45,  14),  // default tab stop
    Item(kSetupBuildDate,         kStaticClass,    SS_RIGHT | WS_GROUP,                              "",              102,  45,  64,   8),  // default group
};

// "&Add" is the default button, so Enter in the edit field adds its text.
constexpr ControlTemplate kFormatsControls[] = {
    //   id                       kind             style                                             text               x    y    w    h
    Item(kUnnamedControl,         kStaticClass,    SS_LEFT | WS_GROUP,                               "&Format:",        5,   5,  26,   8),  // default group
    Item(kFormatsAddButton,       kButtonClass,    BS_DEFPUSHBUTTON | WS_TABSTOP,                    "&Add",           11,  97,  40,  14),  // default tab stop
    Item(kFormatsVariablesButton, kButtonClass,    BS_PUSHBUTTON | WS_TABSTOP,                       "&Variables...", 110,  97,  45,  14),  // default tab stop
    Item(kFormatsDeleteButton,    kButtonClass,    BS_PUSHBUTTON | WS_TABSTOP,                       "&Del",           54,  97,  40,  14),  // default tab stop
    Item(kFormatsDaysButton,      kButtonClass,    BS_PUSHBUTTON | WS_TABSTOP,                       "Da&ys...",      205,  44,  40,  14),  // default tab stop
    Item(kFormatsMonthsButton,    kButtonClass,    BS_PUSHBUTTON | WS_TABSTOP,                       "&Months...",    205,  61,  40,  14),  // default tab stop
    Item(IDOK,                    kButtonClass,    BS_PUSHBUTTON | WS_TABSTOP,                       "OK",            205,   7,  40,  14),  // default tab stop
    Item(IDCANCEL,                kButtonClass,    BS_PUSHBUTTON | WS_TABSTOP,                       "Cancel",        205,  23,  40,  14),  // default tab stop
    Item(kFormatsEditField,       kEditClass,      ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,          "",                5,  15, 191,  12),
    Item(kFormatsList,            kListBoxClass,   LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, "",               11,  27, 185,  65),
};

// Unsorted, so a row's index is its row in the catalogue. No tab positions
// are set: the descriptions stand at the list box's default tab stop. The
// list is wide enough for the longest description after that stop in the
// sans faces a desktop may give ("Disk drv (C,..) Mbytes Free" takes some
// 20 average characters there, after the 8 of the stop).
constexpr ControlTemplate kVariablesControls[] = {
    //   id                       kind             style                                             text               x    y    w    h
    Item(kVariablesList,          kListBoxClass,   LBS_NOTIFY | LBS_USETABSTOPS | WS_BORDER |
                                                   WS_VSCROLL | WS_GROUP | WS_TABSTOP,               "",                5,   4, 136, 124),
    Item(IDOK,                    kButtonClass,    BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP,            "OK",            147,   6,  40,  14),
    Item(IDCANCEL,                kButtonClass,    BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP,            "Cancel",        147,  23,  40,  14),
};

// The two name editors differ in their label and the length of the list.
// "&Replace" is the default button, so Enter in the edit field replaces the
// selected name.
constexpr ControlTemplate kMonthNamesControls[] = {
    //   id                       kind             style                                             text               x    y    w    h
    Item(kUnnamedControl,         kStaticClass,    SS_LEFT | WS_GROUP,                               "&Months:",        5,   5,  27,   8),  // default group; wide enough for the whole word
    Item(kNamesEditField,         kEditClass,      ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,          "",                5,  15,  47,  12),  // default tab stop
    Item(kNamesList,              kListBoxClass,   LBS_NOTIFY | WS_BORDER,                           "",                9,  27,  42,  98),  // default: no tab stop
    Item(kNamesReplaceButton,     kButtonClass,    BS_DEFPUSHBUTTON | WS_TABSTOP,                    "&Replace",       58,  43,  40,  14),  // default tab stop
    Item(IDOK,                    kButtonClass,    BS_PUSHBUTTON | WS_TABSTOP,                       "OK",             58,   6,  40,  14),  // default tab stop
    Item(IDCANCEL,                kButtonClass,    BS_PUSHBUTTON | WS_TABSTOP,                       "Cancel",         58,  23,  40,  14),  // default tab stop
};

constexpr ControlTemplate kDayNamesControls[] = {
    //   id                       kind             style                                             text               x    y    w    h
    Item(kUnnamedControl,         kStaticClass,    SS_LEFT | WS_GROUP,                               "&Days:",          5,   5,  20,   8),  // default group
    Item(kNamesEditField,         kEditClass,      ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,          "",                5,  15,  47,  12),  // default tab stop
    Item(kNamesList,              kListBoxClass,   LBS_NOTIFY | WS_BORDER,                           "",                9,  27,  42,  59),  // default: no tab stop
    Item(kNamesReplaceButton,     kButtonClass,    BS_DEFPUSHBUTTON | WS_TABSTOP,                    "&Replace",       58,  43,  40,  14),  // default tab stop
    Item(IDOK,                    kButtonClass,    BS_PUSHBUTTON | WS_TABSTOP,                       "OK",             58,   6,  40,  14),  // default tab stop
    Item(IDCANCEL,                kButtonClass,    BS_PUSHBUTTON | WS_TABSTOP,                       "Cancel",         58,  23,  40,  14),  // default tab stop
};

// The black rectangle lies one unit outside the preview on every side, so
// the preview shows inside a black frame. OK is not the default button.
constexpr ControlTemplate kColorsControls[] = {
    //   id                       kind             style                                             text               x    y    w    h
    Item(kColorsPreviewFrame,     kStaticClass,    SS_BLACKRECT,                                     "",                6,   9,  52,  10),
    Item(kColorsPreview,          kStaticClass,    SS_CENTER | WS_GROUP,                             "Text",            7,  10,  50,   8),  // default group
    Item(kUnnamedControl,         kStaticClass,    SS_LEFT | WS_GROUP,                               "&Text:",          6,  23,  18,   8),  // default group
    Item(kColorsTextBar,          kScrollBarClass, SBS_HORZ,                                         "",                6,  32,  52,  10),  // default: no tab stop
    Item(kUnnamedControl,         kStaticClass,    SS_LEFT | WS_GROUP,                               "&Background:",    6,  47,  43,   8),  // default group
    Item(kColorsBackgroundBar,    kScrollBarClass, SBS_HORZ,                                         "",                6,  56,  52,  10),  // default: no tab stop
    Item(IDOK,                    kButtonClass,    BS_PUSHBUTTON | WS_TABSTOP,                       "OK",             73,   6,  40,  14),  // default tab stop
    Item(IDCANCEL,                kButtonClass,    BS_PUSHBUTTON | WS_TABSTOP,                       "Cancel",         73,  23,  40,  14),  // default tab stop
};

// Two borderless fields with a colon between them, framed together. The
// procedure sets no focus, so none of these is focused when it opens.
constexpr ControlTemplate kAlarmControls[] = {
    //   id                       kind             style                                             text               x    y    w    h
    Item(IDOK,                    kButtonClass,    BS_DEFPUSHBUTTON | WS_TABSTOP,                    "OK",             73,   6,  45,  14),  // default tab stop
    Item(IDCANCEL,                kButtonClass,    BS_PUSHBUTTON | WS_TABSTOP,                       "Cancel",         73,  22,  45,  14),  // default tab stop
    Item(kUnnamedControl,         kStaticClass,    SS_LEFT | WS_GROUP,                               "Hour:",           7,   9,  19,   8),  // default group
    Item(kAlarmHourField,         kEditClass,      WS_TABSTOP,                                       "",               30,   9,  10,   8),
    Item(kUnnamedControl,         kStaticClass,    SS_BLACKFRAME,                                    "",               26,   7,  30,  13),
    Item(kAlarmMinuteField,       kEditClass,      WS_TABSTOP,                                       "",               44,   9,  10,   8),
    Item(kUnnamedControl,         kStaticClass,    SS_LEFT | WS_GROUP,                               ":",              40,  10,   4,   8),  // default group
};

// The title, the weekday headers (Monday first) and the 42 day cells carry
// placeholder texts that the dialog replaces when it opens. Header 351 + i
// stands at column i; cell 401 + 7 * row + column at x = 3 + 12 * column,
// y = 24 + 9 * row. The dialog has no push buttons; Escape closes it.
constexpr ControlTemplate kCalendarControls[] = {
    //   id                       kind             style                                             text               x    y    w    h
    Item(kCalendarTitle,          kStaticClass,    SS_CENTER | WS_GROUP,                             "Enero",           0,   3,  90,   8),
    Item(351,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "M",               3,  15,  10,   8),
    Item(352,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "Tu",             15,  15,  10,   8),
    Item(353,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "We",             27,  15,  10,   8),
    Item(354,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "Th",             39,  15,  10,   8),
    Item(355,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "Fr",             51,  15,  10,   8),
    Item(356,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "Sa",             63,  15,  10,   8),
    Item(357,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "Su",             75,  15,  10,   8),
    Item(401,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",              3,  24,  10,   8),
    Item(402,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             15,  24,  10,   8),
    Item(403,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             27,  24,  10,   8),
    Item(404,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             39,  24,  10,   8),
    Item(405,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             51,  24,  10,   8),
    Item(406,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             63,  24,  10,   8),
    Item(407,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             75,  24,  10,   8),
    Item(408,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",              3,  33,  10,   8),
    Item(409,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             15,  33,  10,   8),
    Item(410,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             27,  33,  10,   8),
    Item(411,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             39,  33,  10,   8),
    Item(412,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             51,  33,  10,   8),
    Item(413,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             63,  33,  10,   8),
    Item(414,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             75,  33,  10,   8),
    Item(415,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",              3,  42,  10,   8),
    Item(416,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             15,  42,  10,   8),
    Item(417,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             27,  42,  10,   8),
    Item(418,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             39,  42,  10,   8),
    Item(419,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             51,  42,  10,   8),
    Item(420,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             63,  42,  10,   8),
    Item(421,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             75,  42,  10,   8),
    Item(422,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",              3,  51,  10,   8),
    Item(423,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             15,  51,  10,   8),
    Item(424,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             27,  51,  10,   8),
    Item(425,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             39,  51,  10,   8),
    Item(426,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             51,  51,  10,   8),
    Item(427,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             63,  51,  10,   8),
    Item(428,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             75,  51,  10,   8),
    Item(429,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",              3,  60,  10,   8),
    Item(430,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             15,  60,  10,   8),
    Item(431,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             27,  60,  10,   8),
    Item(432,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             39,  60,  10,   8),
    Item(433,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             51,  60,  10,   8),
    Item(434,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             63,  60,  10,   8),
    Item(435,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             75,  60,  10,   8),
    Item(436,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",              3,  69,  10,   8),
    Item(437,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             15,  69,  10,   8),
    Item(438,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             27,  69,  10,   8),
    Item(439,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             39,  69,  10,   8),
    Item(440,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             51,  69,  10,   8),
    Item(441,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             63,  69,  10,   8),
    Item(442,                     kStaticClass,    SS_RIGHT | WS_GROUP,                              "99",             75,  69,  10,   8),
    Item(kCalendarYearBar,        kScrollBarClass, SBS_HORZ,                                         "",                5,  80,  80,  10),
};

// "Close" is the default button and the Cancel command: Enter, Escape and
// the system menu's Close all save the month and leave.
constexpr ControlTemplate kHolidaysControls[] = {
    //   id                       kind             style                                             text               x    y    w    h
    Item(kUnnamedControl,         kStaticClass,    SS_LEFT | WS_GROUP,                               "&Months:",        5,   6,  27,   8),
    Item(kHolidaysMonthList,      kListBoxClass,   LBS_NOTIFY | WS_BORDER | WS_TABSTOP,              "",                5,  16,  48, 101),
    Item(kUnnamedControl,         kStaticClass,    SS_LEFT | WS_GROUP,                               "&Holidays:",     60,   6,  31,   8),
    Item(kHolidaysDayList,        kComboBoxClass,  CBS_SIMPLE | CBS_SORT | WS_VSCROLL | WS_TABSTOP,  "",               60,  16,  33,  77),
    Item(kHolidaysAddButton,      kButtonClass,    BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP,            "&Add",          100,  62,  40,  14),
    Item(kHolidaysDeleteButton,   kButtonClass,    BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP,            "&Del",          100,  78,  40,  14),
    Item(kHolidaysCloseButton,    kButtonClass,    BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP,         "Close",         100,   6,  40,  14),
};

}  // namespace

// The dialogs' own lines. The setup dialog names its face "Ms Sans Serif";
// faces are matched without regard to case, so it is the same font.
//                                                           caption                  style              x    y    w    h  points  face             controls
constinit const DialogTemplate kSetupTemplate      = Dialog("KEZ Time Setup - 2.02", kModalDialogStyle, 30,  23, 171, 179, 8,      "Ms Sans Serif", kSetupControls);
constinit const DialogTemplate kFormatsTemplate    = Dialog("Formats",               kModalDialogStyle,  6,  18, 250, 114, 8,      "MS Sans Serif", kFormatsControls);
constinit const DialogTemplate kVariablesTemplate  = Dialog("Variables",             kModalDialogStyle,  6,  18, 193, 130, 8,      "MS Sans Serif", kVariablesControls);
constinit const DialogTemplate kMonthNamesTemplate = Dialog("Months",                kModalDialogStyle,  6,  18, 104, 131, 8,      "MS Sans Serif", kMonthNamesControls);
constinit const DialogTemplate kDayNamesTemplate   = Dialog("Days",                  kModalDialogStyle,  6,  18, 104,  90, 8,      "MS Sans Serif", kDayNamesControls);
constinit const DialogTemplate kColorsTemplate     = Dialog("Colors",                kModalDialogStyle, 16,  37, 119,  73, 8,      "MS Sans Serif", kColorsControls);
constinit const DialogTemplate kAlarmTemplate      = Dialog("Alarm",                 kModalDialogStyle, 40,  40, 127,  45, 8,      "MS Sans Serif", kAlarmControls);
constinit const DialogTemplate kCalendarTemplate   = Dialog("Calendar",              kModalDialogStyle, 70,  42,  90,  93, 8,      "MS Sans Serif", kCalendarControls);
constinit const DialogTemplate kHolidaysTemplate   = Dialog("Holidays",              kModalDialogStyle, 61,  36, 146, 119, 8,      "MS Sans Serif", kHolidaysControls);
// clang-format on
