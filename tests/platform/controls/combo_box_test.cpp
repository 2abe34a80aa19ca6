// The simple combo box on the headless display: its sorted list, the edit
// field's limit, picking by mouse and by the arrows in the edit field, what
// the parent hears (the combo box's own notices only), and the messages the
// holidays dialog relies on.
#include <memory>
#include <string>
#include <vector>

#include "tests/platform/controls/control_fixture.h"

namespace {

using testing_support::ControlFixture;
namespace headless = platform::headless;

constexpr UINT kComboId = 403;

std::string TextOf(HWND window) {
    char buffer[100] = {};
    GetWindowText(window, buffer, sizeof buffer);
    return buffer;
}

std::vector<std::string> Entries(HWND combo) {
    std::vector<std::string> entries;
    char buffer[100];
    for (int i = 0; SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), MakeFarPointer(buffer)) != CB_ERR; ++i)
        entries.push_back(buffer);
    return entries;
}

void Add(HWND combo, std::initializer_list<const char*> entries) {
    for (const char* entry : entries) SendMessage(combo, CB_ADDSTRING, 0, MakeFarPointer(entry));
}

class ComboBoxTest : public ControlFixture {
protected:
    // The holidays dialog's box at client 10, 10 (screen 110, 110).
    void SetUp() override {
        ControlFixture::SetUp();
        combo = Make(kComboBoxClass, "", CBS_SIMPLE | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 10, 10, 60, 125, kComboId);
        edit = GetDlgItem(combo, 1001);
        list = GetDlgItem(combo, 1000);
        MeasureList();
    }
    void MeasureList() {
        RECT rect;
        GetWindowRect(list, &rect);
        listTop = rect.top + 1;
        HDC dc = GetDC(list);
        SelectObject(dc, platform::ControlFont(list));
        TEXTMETRIC metrics{};
        GetTextMetrics(dc, &metrics);
        ReleaseDC(list, dc);
        rowHeight = metrics.height;
    }
    int RowY(int row) const { return listTop + row * rowHeight + rowHeight / 2; }

    // Every notice reached the parent from the combo box itself.
    void ExpectOnlyComboNotices() const {
        for (const auto& notice : notices) {
            EXPECT_EQ(notice.id(), kComboId);
            EXPECT_EQ(LOWORD(static_cast<DWORD>(notice.lParam)), HandleValue(combo));
        }
    }

    HWND combo{};
    HWND edit{};
    HWND list{};
    int listTop = 0;
    int rowHeight = 0;
};

TEST_F(ComboBoxTest, ItsChildrenAreAnEditAboveASortedList) {
    ASSERT_TRUE(IsWindow(edit));
    ASSERT_TRUE(IsWindow(list));
    char className[32];
    GetClassName(edit, className, sizeof className);
    EXPECT_STREQ(className, kEditClass);
    GetClassName(list, className, sizeof className);
    EXPECT_STREQ(className, kListBoxClass);
    RECT editRect;
    RECT listRect;
    GetWindowRect(edit, &editRect);
    GetWindowRect(list, &listRect);
    EXPECT_EQ(editRect.left, 110);
    EXPECT_EQ(editRect.top, 110);
    EXPECT_EQ(listRect.top, editRect.bottom);
    EXPECT_EQ(listRect.bottom, 235);

    // Day numbers sort as text: 10 before 2 before 9.
    EXPECT_EQ(SendMessage(combo, CB_ADDSTRING, 0, MakeFarPointer("9")), 0);
    EXPECT_EQ(SendMessage(combo, CB_ADDSTRING, 0, MakeFarPointer("10")), 0);
    EXPECT_EQ(SendMessage(combo, CB_ADDSTRING, 0, MakeFarPointer("2")), 1);
    Add(combo, {"10"});
    EXPECT_EQ(Entries(combo), (std::vector<std::string>{"10", "10", "2", "9"}));
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessage(combo, CB_GETLBTEXTLEN, 0, 0), 2);
    EXPECT_EQ(SendMessage(combo, CB_FINDSTRING, 0xFFFF, MakeFarPointer("9")), 3);
    EXPECT_EQ(SendMessage(combo, CB_INSERTSTRING, 0, MakeFarPointer("x")), 0);  // at the index, unsorted
    EXPECT_EQ(SendMessage(combo, CB_DELETESTRING, 0, 0), 4);
}

TEST_F(ComboBoxTest, BadIndexesAndNullPointersGiveCbErr) {
    Add(combo, {"5", "7"});
    char buffer[100] = "untouched";
    EXPECT_EQ(SendMessage(combo, CB_GETLBTEXT, 2, MakeFarPointer(buffer)), CB_ERR);
    EXPECT_EQ(SendMessage(combo, CB_GETLBTEXT, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessage(combo, CB_GETLBTEXTLEN, 2, 0), CB_ERR);
    EXPECT_EQ(SendMessage(combo, CB_DELETESTRING, 2, 0), CB_ERR);
    EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 2, 0), CB_ERR);
    EXPECT_EQ(SendMessage(combo, CB_ADDSTRING, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessage(combo, CB_INSERTSTRING, 3, MakeFarPointer("9")), CB_ERR);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(Entries(combo), (std::vector<std::string>{"5", "7"}));
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(TextOf(combo), "");
}

TEST_F(ComboBoxTest, TheLimitCutsTypingAndTypingNotifiesEditChange) {
    SendMessage(combo, CB_LIMITTEXT, 2, 0);
    headless::Click(130, 115);  // into the edit field
    headless::TypeText("123");
    Run();
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(TextOf(combo), "12");
    EXPECT_EQ(GetWindowTextLength(combo), 2);
    EXPECT_EQ(Count(WM_COMMAND, CBN_EDITCHANGE), 2);
    EXPECT_EQ(Count(WM_COMMAND, CBN_SETFOCUS), 1);
    ExpectOnlyComboNotices();
    // The program's own setting of the text is no edit by the user.
    SetWindowText(combo, "");
    EXPECT_EQ(TextOf(edit), "");
    EXPECT_EQ(Count(WM_COMMAND, CBN_EDITCHANGE), 2);
}

TEST_F(ComboBoxTest, PickingAnEntryCopiesItIntoTheEditField) {
    Add(combo, {"9", "10", "2"});
    headless::Click(130, RowY(1));
    Run();
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(TextOf(combo), "2");
    EXPECT_EQ(GetFocus(), edit);  // the keys stay with the edit field
    EXPECT_EQ(Count(WM_COMMAND, CBN_SELCHANGE), 1);

    headless::TapKey(VK_DOWN);  // in the edit field: the list's next entry
    Run();
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(TextOf(combo), "9");
    EXPECT_EQ(SendMessage(combo, CB_GETEDITSEL, 0, 0), MAKELONG(0, 1));  // the copy is selected
    headless::TapKey(VK_UP);
    headless::TapKey(VK_UP);
    Run();
    EXPECT_EQ(TextOf(combo), "10");
    EXPECT_EQ(Count(WM_COMMAND, CBN_SELCHANGE), 4);
    EXPECT_EQ(Count(WM_COMMAND, CBN_EDITCHANGE), 0);

    headless::Wait(1000);
    headless::DoubleClick(130, RowY(2));
    Run();
    EXPECT_EQ(TextOf(combo), "9");
    EXPECT_EQ(Count(WM_COMMAND, CBN_DBLCLK), 1);
    // The focus passed from the list back to the edit field unheard.
    EXPECT_EQ(Count(WM_COMMAND, CBN_SETFOCUS), 1);
    EXPECT_EQ(Count(WM_COMMAND, CBN_KILLFOCUS), 0);
    ExpectOnlyComboNotices();
}

// Typing selects the first entry that begins with the text, letters in any
// case, or none; the text stays as typed and no selection change is told.
TEST_F(ComboBoxTest, TypingSelectsTheFirstEntryThatBeginsWithTheText) {
    Add(combo, {"25", "3", "12", "1", "banana", "Bandit", "Cherry"});  // 1 12 25 3 banana Bandit Cherry
    struct Case {
        const char* typed;
        LRESULT selected;
    };
    const Case cases[] = {{"1", 0},    {"12", 1}, {"2", 2},      {"BAN", 4},
                          {"band", 5}, {"c", 6},  {"x", CB_ERR}, {"", CB_ERR}};
    for (const Case& c : cases) {
        SendMessage(combo, CB_SETCURSEL, 3, 0);
        SetFocus(edit);
        SendMessage(edit, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
        headless::TypeText(c.typed[0] != '\0' ? c.typed : "z");
        if (c.typed[0] == '\0') headless::TapKey(VK_BACK);
        Run();
        EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), c.selected) << c.typed;
        EXPECT_EQ(TextOf(combo), c.typed);
    }
    EXPECT_EQ(Count(WM_COMMAND, CBN_SELCHANGE), 0);
}

// A long entry reaches a buffer sized by CB_GETLBTEXTLEN whole, and no byte
// past it (ASan builds watch it).
TEST_F(ComboBoxTest, ALongEntryFitsABufferSizedByItsLength) {
    const std::string longEntry(300, '7');
    Add(combo, {longEntry.c_str()});
    LRESULT length = SendMessage(combo, CB_GETLBTEXTLEN, 0, 0);
    ASSERT_EQ(length, 300);
    auto buffer = std::make_unique<char[]>(static_cast<size_t>(length) + 1);
    EXPECT_EQ(SendMessage(combo, CB_GETLBTEXT, 0, MakeFarPointer(buffer.get())), length);
    EXPECT_EQ(std::string(buffer.get()), longEntry);
}

TEST_F(ComboBoxTest, ResetContentAlsoClearsTheEditAndSetCurSelCopiesQuietly) {
    Add(combo, {"3", "14"});
    EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(TextOf(combo), "3");
    EXPECT_TRUE(notices.empty());
    SendMessage(combo, CB_SETCURSEL, 0xFFFF, 0);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(TextOf(combo), "");

    SetWindowText(combo, "25");
    EXPECT_EQ(TextOf(edit), "25");
    EXPECT_EQ(SendMessage(combo, CB_RESETCONTENT, 0, 0), CB_OKAY);
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(TextOf(combo), "");
    EXPECT_TRUE(notices.empty());
}

TEST_F(ComboBoxTest, TheFocusGoesToTheEditWithItsTextSelectedAndTheFontToBoth) {
    SetWindowText(combo, "17");
    SetFocus(combo);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(SendMessage(edit, EM_GETSEL, 0, 0), MAKELONG(0, 2));
    EXPECT_EQ(Count(WM_COMMAND, CBN_SETFOCUS), 1);
    SetFocus(host);
    EXPECT_EQ(Count(WM_COMMAND, CBN_KILLFOCUS), 1);
    ExpectOnlyComboNotices();

    HFONT font = GetStockFont(ANSI_VAR_FONT);
    SendMessage(combo, WM_SETFONT, HandleValue(font), TRUE);
    EXPECT_EQ(SendMessage(combo, WM_GETFONT, 0, 0), HandleValue(font));
    EXPECT_EQ(SendMessage(edit, WM_GETFONT, 0, 0), HandleValue(font));
    EXPECT_EQ(SendMessage(list, WM_GETFONT, 0, 0), HandleValue(font));
    Add(combo, {"1", "10", "12", "2", "25", "3", "31", "5", "7", "8", "9"});
    SendMessage(combo, CB_SETCURSEL, 2, 0);
    MeasureList();
    Run();
    WriteWindowPng(host, "/tmp/combo_box.png");
    EXPECT_EQ(headless::ScreenPixel(111, listTop + 2 * rowHeight + 2) & 0xFFFFFF, 0x000080u);
}

// WM_CHAR sent to the combo box is typed into its edit field, with the
// same notices and the same pick of the first item that begins with it.
TEST_F(ComboBoxTest, CharactersSentToTheComboBoxAreTypedIntoItsEdit) {
    Add(combo, {"apple", "banana", "blueberry"});
    for (char character : std::string("bl")) SendMessage(combo, WM_CHAR, static_cast<WPARAM>(character), 0);
    EXPECT_EQ(TextOf(edit), "bl");
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Count(WM_COMMAND, CBN_EDITUPDATE), 2);
    EXPECT_EQ(Count(WM_COMMAND, CBN_EDITCHANGE), 2);
    ExpectOnlyComboNotices();
}

}  // namespace
