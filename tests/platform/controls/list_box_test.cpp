// The list box on the headless display, worked by the scripted user: picks by
// mouse and keys and what the parent hears of them, bad indexes, sorted and
// positional insertion as the name and format dialogs use it, scrolling by
// bar, wheel and keys, the default tab stop, and the look.
#include <memory>
#include <string>
#include <vector>

#include "tests/platform/controls/control_fixture.h"

namespace {

using testing_support::ControlFixture;
using testing_support::CountColor;
using testing_support::IsDark;
using testing_support::PixelAt;
namespace headless = platform::headless;

constexpr uint32_t kNavy = 0x000080;

TEXTMETRIC MetricsOf(HWND control) {
    HDC dc = GetDC(control);
    SelectObject(dc, platform::ControlFont(control));
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    ReleaseDC(control, dc);
    return metrics;
}

std::string ItemText(HWND list, int index) {
    char buffer[100] = {};
    if (SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), MakeFarPointer(buffer)) == LB_ERR) return "<err>";
    return buffer;
}

std::vector<std::string> Items(HWND list) {
    std::vector<std::string> items;
    for (int i = 0; i < SendMessage(list, LB_GETCOUNT, 0, 0); ++i) items.push_back(ItemText(list, i));
    return items;
}

void Add(HWND list, std::initializer_list<const char*> items) {
    for (const char* item : items) SendMessage(list, LB_ADDSTRING, 0, MakeFarPointer(item));
}

LRESULT Selected(HWND list) { return SendMessage(list, LB_GETCURSEL, 0, 0); }

class ListBoxTest : public ControlFixture {
protected:
    // A bordered list at client 10, 10: its rows start at screen 111, 111.
    HWND MakeList(DWORD style, int height = 200) {
        list = Make(kListBoxClass, "", WS_BORDER | style, 10, 10, 150, height);
        rowHeight = MetricsOf(list).height;
        return list;
    }
    int RowY(int row) const { return 111 + row * rowHeight + rowHeight / 2; }

    HWND list{};
    int rowHeight = 0;
};

TEST_F(ListBoxTest, ClicksAndKeysPickAndNotifyButSetCurSelDoesNot) {
    MakeList(LBS_NOTIFY);
    Add(list, {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"});
    EXPECT_EQ(Selected(list), LB_ERR);
    headless::Click(150, RowY(2));
    Run();
    EXPECT_EQ(GetFocus(), list);
    EXPECT_EQ(Selected(list), 2);
    EXPECT_EQ(Count(WM_COMMAND, LBN_SELCHANGE), 1);
    headless::Click(150, RowY(2));               // the same row again: no change
    headless::Click(150, RowY(10) + rowHeight);  // below the last row
    Run();
    EXPECT_EQ(Selected(list), 2);
    EXPECT_EQ(Count(WM_COMMAND, LBN_SELCHANGE), 1);

    struct KeyCase {
        UINT key;
        int from;
        int expected;
    };
    const KeyCase cases[] = {{VK_DOWN, 2, 3}, {VK_UP, 2, 1},  {VK_UP, 0, 0}, {VK_DOWN, 9, 9},
                             {VK_HOME, 5, 0}, {VK_END, 5, 9}, {'T', 0, 1},   {'T', 1, 2},
                             {'T', 2, 9},     {'T', 9, 1},    {'F', 9, 3},   {'Z', 4, 4}};
    for (const KeyCase& test : cases) {
        SCOPED_TRACE(testing::Message() << "key " << test.key << " from " << test.from);
        EXPECT_EQ(SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(test.from), 0), test.from);
        notices.clear();
        headless::TapKey(test.key);
        Run();
        EXPECT_EQ(Selected(list), test.expected);
        EXPECT_EQ(Count(WM_COMMAND, LBN_SELCHANGE), test.from != test.expected ? 1 : 0);
    }
    EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 0xFFFF, 0), LB_ERR);  // the classic answer for -1
    EXPECT_EQ(Selected(list), LB_ERR);
    EXPECT_EQ(Count(WM_COMMAND, LBN_SELCHANGE), 0);
}

TEST_F(ListBoxTest, ADoubleClickPicksTheRowThenTellsOfTheDoubleClick) {
    MakeList(LBS_NOTIFY);
    Add(list, {"alpha", "beta", "gamma"});
    headless::DoubleClick(150, RowY(1));
    Run();
    EXPECT_EQ(Selected(list), 1);
    ASSERT_EQ(notices.size(), 3u);  // the focus, the pick, the double click
    EXPECT_EQ(notices[0].code(), LBN_SETFOCUS);
    EXPECT_EQ(notices[1].code(), LBN_SELCHANGE);
    EXPECT_EQ(notices[2].code(), LBN_DBLCLK);
    for (const auto& notice : notices) EXPECT_EQ(notice.id(), 100);
}

TEST_F(ListBoxTest, WithoutLbsNotifyTheParentHearsNothing) {
    MakeList(0);
    Add(list, {"alpha", "beta"});
    headless::DoubleClick(150, RowY(1));
    headless::TapKey(VK_UP);
    Run();
    EXPECT_EQ(Selected(list), 0);
    EXPECT_TRUE(notices.empty());
}

TEST_F(ListBoxTest, BadIndexesAndNullPointersGiveLbErrAndChangeNothing) {
    MakeList(LBS_NOTIFY);
    Add(list, {"a", "b", "c"});
    SendMessage(list, LB_SETCURSEL, 1, 0);
    char buffer[100] = "untouched";
    struct BadCase {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    const BadCase cases[] = {
        {LB_SETCURSEL, 3, 0},
        {LB_GETTEXT, 3, MakeFarPointer(buffer)},
        {LB_GETTEXT, 0xFFFF, MakeFarPointer(buffer)},
        {LB_GETTEXT, 0, 0},
        {LB_GETTEXTLEN, 3, 0},
        {LB_DELETESTRING, 3, 0},
        {LB_DELETESTRING, 0xFFFF, 0},
        {LB_INSERTSTRING, 4, MakeFarPointer("x")},
        {LB_INSERTSTRING, 0, 0},
        {LB_ADDSTRING, 0, 0},
        {LB_SETTOPINDEX, 3, 0},
        {LB_FINDSTRING, 0xFFFF, 0},
        {LB_FINDSTRING, 0xFFFF, MakeFarPointer("z")},
    };
    for (const BadCase& test : cases) {
        SCOPED_TRACE(testing::Message() << "message " << test.message << " wParam " << test.wParam);
        EXPECT_EQ(SendMessage(list, test.message, test.wParam, test.lParam), LB_ERR);
    }
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Selected(list), 1);
    EXPECT_TRUE(notices.empty());
}

TEST_F(ListBoxTest, ASortedListInsertsInCaseInsensitiveTextOrder) {
    MakeList(LBS_SORT);
    EXPECT_EQ(SendMessage(list, LB_ADDSTRING, 0, MakeFarPointer("banana")), 0);
    EXPECT_EQ(SendMessage(list, LB_ADDSTRING, 0, MakeFarPointer("Cherry")), 1);
    EXPECT_EQ(SendMessage(list, LB_ADDSTRING, 0, MakeFarPointer("apple")), 0);
    EXPECT_EQ(SendMessage(list, LB_ADDSTRING, 0, MakeFarPointer("Banana")), 2);  // after its equal
    Add(list, {"9", "10", "2"});
    EXPECT_EQ(Items(list), (std::vector<std::string>{"10", "2", "9", "apple", "banana", "Banana", "Cherry"}));
    // The selection follows its item as others go in before it.
    SendMessage(list, LB_SETCURSEL, 3, 0);
    Add(list, {"0"});
    EXPECT_EQ(Selected(list), 4);
    // Insertion by index does not sort.
    EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, 0, MakeFarPointer("zebra")), 0);
    EXPECT_EQ(ItemText(list, 0), "zebra");

    // LB_FINDSTRING: a prefix in any case, after the start, going round.
    EXPECT_EQ(SendMessage(list, LB_FINDSTRING, 0xFFFF, MakeFarPointer("BAN")), 6);
    EXPECT_EQ(SendMessage(list, LB_FINDSTRING, 6, MakeFarPointer("ban")), 7);
    EXPECT_EQ(SendMessage(list, LB_FINDSTRING, 7, MakeFarPointer("ban")), 6);
}

TEST_F(ListBoxTest, ReplacingAnItemAsTheNamesDialogDoes) {
    MakeList(LBS_NOTIFY);
    const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                            "July",    "August",   "September", "October", "November", "December"};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(SendMessage(list, LB_ADDSTRING, 0, MakeFarPointer(months[i])), i);
    SendMessage(list, LB_SETCURSEL, 3, 0);
    const std::string longName(40, 'A');
    EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 3, 0), 11);
    EXPECT_EQ(Selected(list), LB_ERR);  // the selected item went
    EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, 3, MakeFarPointer(longName.c_str())), 3);
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 12);
    EXPECT_EQ(ItemText(list, 3), longName);
    EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, 3, 0), 40);
    EXPECT_EQ(ItemText(list, 4), "May");
    // -1 appends; deleting above the selection moves it up.
    EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, 0xFFFF, MakeFarPointer("Extra")), 12);
    SendMessage(list, LB_SETCURSEL, 12, 0);
    EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 0, 0), 12);
    EXPECT_EQ(Selected(list), 11);
    EXPECT_EQ(ItemText(list, 11), "Extra");
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(Selected(list), LB_ERR);
    EXPECT_TRUE(notices.empty());
}

// A caller with a small buffer asks the length first: the copy fills a
// buffer of exactly that size and no byte more (ASan builds watch it).
TEST_F(ListBoxTest, ALongItemFitsABufferSizedByItsLength) {
    MakeList(0);
    const std::string longItem(300, 'x');
    Add(list, {"short", longItem.c_str()});
    for (int index : {0, 1}) {
        LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
        ASSERT_GT(length, 0);
        auto buffer = std::make_unique<char[]>(static_cast<size_t>(length) + 1);
        EXPECT_EQ(SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), MakeFarPointer(buffer.get())), length);
        EXPECT_EQ(std::string(buffer.get()), index == 0 ? "short" : longItem);
    }
}

// Without LBS_NOINTEGRALHEIGHT the height is cut to whole rows from the
// height given, again when the font or the size changes; a list lower than
// one row, or one that asks to keep its height, keeps it.
TEST_F(ListBoxTest, TheHeightIsCutToWholeRows) {
    auto clientHeight = [](HWND window) {
        RECT client;
        GetClientRect(window, &client);
        return static_cast<int>(client.bottom);
    };
    struct Case {
        DWORD style;
        int height;
        bool cut;
    };
    for (Case c : {Case{0, 200, true}, Case{LBS_NOINTEGRALHEIGHT, 200, false}, Case{0, 7, false}}) {
        MakeList(c.style, c.height);
        int client = clientHeight(list);
        if (c.cut) {
            EXPECT_EQ(client % rowHeight, 0) << c.height;
            EXPECT_GT(client, c.height - 2 - rowHeight) << c.height;
        } else {
            EXPECT_EQ(client, c.height - 2) << c.height;
        }
        DestroyWindow(list);
    }
    MakeList(0, 200);
    SendMessage(list, WM_SETFONT, HandleValue(GetStockFont(ANSI_VAR_FONT)), FALSE);
    int smallRow = MetricsOf(list).height;
    ASSERT_NE(smallRow, rowHeight);
    EXPECT_EQ(clientHeight(list) % smallRow, 0);
    EXPECT_GT(clientHeight(list), 198 - smallRow);  // from the 200 given, not from the first cut
    MoveWindow(list, 10, 10, 150, 120, TRUE);
    EXPECT_EQ(clientHeight(list) % smallRow, 0);
    EXPECT_GT(clientHeight(list), 118 - smallRow);
}

TEST_F(ListBoxTest, TheBarTheWheelAndTheKeysScroll) {
    MakeList(LBS_NOTIFY | WS_VSCROLL, 0);
    MoveWindow(list, 10, 10, 150, 5 * rowHeight + 2, TRUE);  // five whole rows
    for (int i = 0; i < 20; ++i) Add(list, {("item " + std::to_string(i)).c_str()});
    constexpr int kBarX = 111 + 148 - 8;  // the middle of the bar along the right edge
    int bottom = 111 + 5 * rowHeight;
    auto top = [&] { return SendMessage(list, LB_GETTOPINDEX, 0, 0); };

    headless::Click(kBarX, bottom - 3);  // the down arrow
    Run();
    EXPECT_EQ(top(), 1);
    EXPECT_EQ(Selected(list), LB_ERR);  // scrolling picks nothing
    headless::Click(kBarX, 114);        // the up arrow
    Run();
    EXPECT_EQ(top(), 0);
    headless::Click(kBarX, bottom - 20);  // the track below the thumb: a page
    Run();
    EXPECT_EQ(top(), 5);

    SendMessage(list, LB_SETTOPINDEX, 0, 0);
    headless::Drag(kBarX, 111 + 17 + 8, kBarX, bottom + 50);  // the thumb, from the top to past the end
    Run();
    EXPECT_EQ(top(), 15);
    EXPECT_EQ(GetCapture(), HWND{});

    SendMessage(list, LB_SETTOPINDEX, 4, 0);
    SendMessage(list, WM_MOUSEWHEEL, static_cast<WPARAM>(-120), 0);  // one notch towards the user
    EXPECT_EQ(top(), 7);
    SendMessage(list, WM_MOUSEWHEEL, 240, 0);
    EXPECT_EQ(top(), 1);
    SendMessage(list, WM_MOUSEWHEEL, 240, 0);
    EXPECT_EQ(top(), 0);

    SetFocus(list);
    headless::TapKey(VK_END);
    Run();
    EXPECT_EQ(Selected(list), 19);
    EXPECT_EQ(top(), 15);
    headless::TapKey(VK_PRIOR);
    Run();
    EXPECT_EQ(Selected(list), 15);
    headless::TapKey(VK_HOME);
    headless::TapKey(VK_NEXT);
    Run();
    EXPECT_EQ(Selected(list), 4);
    EXPECT_EQ(top(), 0);
    SendMessage(list, LB_SETCURSEL, 12, 0);  // brings its row into view
    EXPECT_EQ(top(), 8);
}

// The bar is the scroll bar control: a held arrow repeats, and using the
// bar brings the focus to the list.
TEST_F(ListBoxTest, AHeldArrowOfTheBarRepeats) {
    MakeList(WS_VSCROLL, 0);
    MoveWindow(list, 10, 10, 150, 5 * rowHeight + 2, TRUE);
    for (int i = 0; i < 40; ++i) Add(list, {("item " + std::to_string(i)).c_str()});
    constexpr int kBarX = 111 + 148 - 8;
    int downArrow = 111 + 5 * rowHeight - 3;
    headless::PressButton(kBarX, downArrow);
    headless::Wait(1000);
    headless::ReleaseButton(kBarX, downArrow);
    Run();
    LRESULT top = SendMessage(list, LB_GETTOPINDEX, 0, 0);
    EXPECT_GT(top, 5);
    EXPECT_LT(top, 35);
    EXPECT_EQ(GetFocus(), list);
    EXPECT_EQ(GetCapture(), HWND{});
}

TEST_F(ListBoxTest, ATabStopRowDrawsItsDescriptionAtTheDefaultTabPosition) {
    MakeList(LBS_USETABSTOPS);
    SendMessage(list, WM_SETFONT, HandleValue(GetStockFont(ANSI_VAR_FONT)), TRUE);
    TEXTMETRIC metrics = MetricsOf(list);
    rowHeight = metrics.height;
    Add(list, {"$M      \tMonth name", "$s      \tSecond"});
    Run();
    // Two dialog units times 16 are eight average characters from the text's start.
    int tabX = 11 + 2 + 8 * metrics.averageCharWidth;
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        int firstAfterToken = -1;
        int lastOfToken = -1;
        for (int x = 12; x < 160 && firstAfterToken < 0; ++x)
            for (int y = 11 + row * rowHeight; y < 11 + (row + 1) * rowHeight; ++y) {
                if (!IsDark(PixelAt(x, y))) continue;
                if (x < tabX) lastOfToken = x;
                else firstAfterToken = x;
                break;
            }
        EXPECT_GT(lastOfToken, 12);
        EXPECT_LT(lastOfToken, tabX - 2);
        EXPECT_GE(firstAfterToken, tabX);
        EXPECT_LE(firstAfterToken, tabX + 2);
    }
}

TEST_F(ListBoxTest, TheSelectionIsNavyWithWhiteTextAndTheFocusRowIsDotted) {
    MakeList(LBS_NOTIFY | WS_VSCROLL, 5 * 16 + 2);
    SendMessage(list, WM_SETFONT, HandleValue(GetStockFont(ANSI_VAR_FONT)), TRUE);
    rowHeight = MetricsOf(list).height;
    for (int i = 0; i < 12; ++i) Add(list, {("Format " + std::to_string(i)).c_str()});
    SendMessage(list, LB_SETCURSEL, 1, 0);
    SetFocus(list);
    Run();
    WriteWindowPng(host, "/tmp/list_box.png");
    int rowTop = 11 + rowHeight;
    EXPECT_GT(CountColor(12, rowTop + 1, 120, rowTop + rowHeight - 1, kNavy), 200);
    int light = 0;  // the text, smoothed at its edges
    for (int y = rowTop + 1; y < rowTop + rowHeight - 1; ++y)
        for (int x = 12; x < 120; ++x) light += (PixelAt(x, y) & 0x808080) == 0x808080;
    EXPECT_GT(light, 10);
    EXPECT_EQ(CountColor(12, 11, 120, 11 + rowHeight, kNavy), 0);
    // The focus rectangle's dots invert the row's edge: some of the top line is not navy.
    int topLine = CountColor(11, rowTop, 150, rowTop + 1, kNavy);
    EXPECT_GT(topLine, 20);
    EXPECT_LT(topLine, 130);

    // Without the focus the selection stays, the whole row's width up to the bar.
    SetFocus(HWND{});
    Run();
    EXPECT_EQ(CountColor(11, rowTop, 160, rowTop + 1, kNavy), 148 - 17);
}

// A parent that destroys its control the first time it hears from it.
HWND doomed{};
LRESULT DestroyingParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && IsWindow(doomed)) DestroyWindow(doomed);
    return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(ListBoxTest, AParentMayDestroyTheListWhileItIsTold) {
    WNDCLASS parentClass{};
    parentClass.procedure = DestroyingParentProc;
    parentClass.className = "DestroyingParent";
    RegisterClass(&parentClass);
    HWND parent = CreateWindow("DestroyingParent", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, host, 5, HINSTANCE{}, 0);
    auto makeDoomed = [&] {
        HWND made = CreateWindow(kListBoxClass, "", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 10, 10, 150, 100, parent, 7,
                                 HINSTANCE{}, 0);
        Add(made, {"alpha", "beta"});
        return made;
    };
    HWND byClick = makeDoomed();
    doomed = byClick;
    headless::DoubleClick(150, 125);  // the focus notice already destroys it
    Run();
    EXPECT_FALSE(IsWindow(byClick));

    HWND byKey = makeDoomed();
    doomed = HWND{};
    SetFocus(byKey);
    doomed = byKey;
    headless::TapKey(VK_DOWN);
    headless::TapKey(VK_DOWN);
    Run();
    EXPECT_FALSE(IsWindow(byKey));

    DestroyWindow(parent);
    UnregisterClass("DestroyingParent", HINSTANCE{});
}

}  // namespace
