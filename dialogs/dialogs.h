// The setup dialogs' procedures. Each runs modally through DialogBox or
// DialogBoxParam on the template of the same number (resources/kezdlg.h),
// and each lives in a file of its own in this folder.
#pragma once

#include "platform/dialogs.h"

// 103, opened by the clock's setup command.
BOOL SetupDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Fills the setup dialog's list with a preview of every stored format.
void FillFormatPreviews(HWND dialog);

// 201, the formats editor, opened by the setup dialog.
BOOL FormatsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// 303, the variable picker, opened by the formats editor: the result is the
// index of the chosen catalogue row, -1 when cancelled.
BOOL VariablesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// 106 and 110, the month and day names, opened by the formats editor with
// DialogBoxParam and 12 or 7.
BOOL NamesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// 500, the colours, opened by the setup dialog.
BOOL ColorsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// 1001, the alarm time, opened by the setup dialog.
BOOL AlarmDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
